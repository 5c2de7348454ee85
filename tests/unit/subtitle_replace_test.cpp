// An old subtitle file is replaced whole or not at all: the new one is written under a
// temporary name beside it, and no temporary file outlives a conversion.
#include <gtest/gtest.h>
#include <errno.h>
#include <stdio.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert_fixture.h"
#include "test_files.h"

namespace {

const char kOld[] = "1\r\n00:00:00,000 --> 00:00:09,000\r\nold, hand-made\r\n\r\n";
const char kSource[] = "A\nB\n";

// Both conversions, which share their file handling.
ConvertOutcome ConvertPlain(const std::string& source, const std::string& subtitle) {
    return ConvertFile(source.c_str(), subtitle.c_str(), 5);
}

ConvertOutcome ConvertToUtf8(const std::string& source, const std::string& subtitle) {
    SourceDecoding conversion;
    conversion.from = kEncodingUnknown;
    return ConvertFileToUtf8(source.c_str(), subtitle.c_str(), 5, &conversion);
}

const struct {
    const char* label;
    ConvertOutcome (*convert)(const std::string&, const std::string&);
} kConversions[] = {{"plain", ConvertPlain}, {"utf-8", ConvertToUtf8}};

class SubtitleReplaceTest : public ScratchFolderTest {
   protected:
    std::string Expected() const {
        return H1 + "A\r\n\r\n" + H2 + "B\r\n\r\n";
    }

    // The names in folder, sorted.
    static std::vector<std::string> Listing(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string Source() const {
        return folder_ + "memo.txt";
    }
    std::string Subtitle() const {
        return folder_ + "memo.srt";
    }
    std::string Temporary() const {
        return folder_ + "memo.srt.torvane.tmp";
    }
};

// With or without an old subtitle, and over a leftover of a killed run: the new subtitle is
// complete, and only the two files stay.
TEST_F(SubtitleReplaceTest, ReplacesWholeAndLeavesNoTemporaryFile) {
    const struct {
        const char* label;
        bool old;
        bool leftover;
    } cases[] = {
        {"no old subtitle", false, false},
        {"old subtitle", true, false},
        {"leftover of a killed run", true, true},
        {"leftover, no old subtitle", false, true},
    };
    for (const auto& conversion : kConversions) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(conversion.label) + ", " + c.label);
            std::filesystem::remove(Subtitle());
            WriteBytes(Source(), kSource);
            if (c.old) {
                WriteBytes(Subtitle(), kOld);
            }
            if (c.leftover) {
                WriteBytes(Temporary(), "1\r\n00:00:00,000 --> 00:0");
            }
            EXPECT_EQ(conversion.convert(Source(), Subtitle()), kConverted);
            EXPECT_EQ(ReadBytes(Subtitle()), Expected());
            EXPECT_EQ(ReadBytes(Source()), kSource);
            EXPECT_EQ(Listing(folder_), (std::vector<std::string>{"memo.srt", "memo.txt"}));
        }
    }
}

// Where the temporary name would be too long (a file name of more than 255 bytes, or on
// Windows a path of 260 bytes or more), the subtitle is written in place.
TEST_F(SubtitleReplaceTest, NameTooLongForATemporaryIsWrittenInPlace) {
#ifdef _WIN32
    // The longest name whose source path fits 259 bytes.
    const size_t room = 259 - folder_.size();
    ASSERT_GT(room, 20u);
    const std::string stem(std::min<size_t>(room, 250) - 4, 'a');
#else
    const std::string stem(250 - 4, 'a');
#endif
    const std::string source = folder_ + stem + ".txt";
    const std::string subtitle = folder_ + stem + ".srt";
    for (const auto& conversion : kConversions) {
        SCOPED_TRACE(conversion.label);
        WriteBytes(source, kSource);
        WriteBytes(subtitle, kOld);
        EXPECT_EQ(conversion.convert(source, subtitle), kConverted);
        EXPECT_EQ(ReadBytes(subtitle), Expected());
        EXPECT_EQ(ReadBytes(source), kSource);
        EXPECT_EQ(Listing(folder_).size(), 2u);
    }
}

#ifdef _WIN32
// The temporary file of a conversion still running is never taken away from it: one held
// open, as a running conversion holds it, stops this one before anything changes.
TEST_F(SubtitleReplaceTest, TemporaryFileInUseIsLeftAlone) {
    WriteBytes(Source(), kSource);
    WriteBytes(Subtitle(), kOld);
    const int held = _sopen(Temporary().c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _SH_DENYRW,
                            _S_IREAD | _S_IWRITE);
    ASSERT_GE(held, 0);
    for (const auto& conversion : kConversions) {
        SCOPED_TRACE(conversion.label);
        errno = 0;
        EXPECT_EQ(conversion.convert(Source(), Subtitle()), kSubtitleNotCreated);
        EXPECT_EQ(errno, EBUSY);
        EXPECT_EQ(ReadBytes(Subtitle()), kOld);
    }
    _close(held);
    EXPECT_TRUE(FileExists(Temporary()));
}
#else
// A writer in another process holds its temporary file locked, as a running conversion does.
TEST_F(SubtitleReplaceTest, TemporaryFileInUseIsLeftAlone) {
    WriteBytes(Source(), kSource);
    WriteBytes(Subtitle(), kOld);
    WriteBytes(Temporary(), "partial");
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = open(Temporary().c_str(), O_WRONLY);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const char said = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
        (void)!write(ready[1], &said, 1);
        char ignored;
        (void)!read(release[0], &ignored, 1);
        _exit(0);
    }
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    ASSERT_EQ(said, 'y');
    for (const auto& conversion : kConversions) {
        SCOPED_TRACE(conversion.label);
        errno = 0;
        EXPECT_EQ(conversion.convert(Source(), Subtitle()), kSubtitleNotCreated);
        EXPECT_EQ(errno, EBUSY);
        EXPECT_EQ(ReadBytes(Subtitle()), kOld);
        EXPECT_EQ(ReadBytes(Temporary()), "partial");
    }
    (void)!write(release[1], "x", 1);
    int status;
    waitpid(writer, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) {
        close(fd);
    }
    // Once its writer is gone, it is a leftover, and the next conversion removes it.
    EXPECT_EQ(ConvertPlain(Source(), Subtitle()), kConverted);
    EXPECT_EQ(ReadBytes(Subtitle()), Expected());
    EXPECT_FALSE(FileExists(Temporary()));
}

// Writes beyond a few hundred bytes fail, as on a full disk: the old subtitle stays as it
// was, or none appears, and the temporary file is gone.
TEST_F(SubtitleReplaceTest, FailedWriteLeavesTheOldSubtitle) {
    std::string source;
    for (int i = 0; i < 2000; ++i) {
        source += "a line of the script\n";
    }
    WriteBytes(Source(), source);
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
    for (const auto& conversion : kConversions) {
        for (bool old : {true, false}) {
            SCOPED_TRACE(std::string(conversion.label) + (old ? ", old subtitle" : ", none"));
            std::filesystem::remove(Subtitle());
            if (old) {
                WriteBytes(Subtitle(), kOld);
            }
            struct rlimit small = before;
            small.rlim_cur = 4096;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            errno = 0;
            const ConvertOutcome outcome = conversion.convert(Source(), Subtitle());
            const int reason = errno;
            setrlimit(RLIMIT_FSIZE, &before);
            EXPECT_EQ(outcome, kSubtitleNotWritten);
            EXPECT_EQ(reason, EFBIG);
            EXPECT_EQ(ReadBytes(Subtitle()), old ? kOld : kMissing);
            EXPECT_EQ(ReadBytes(Source()), source);
            EXPECT_EQ(Listing(folder_).size(), old ? 2u : 1u);
        }
    }
    signal(SIGXFSZ, oldSignal);
}

// What the user made of the old file stays: its permission bits; a symbolic link stays a
// link and its target gets the new subtitle; a file with another name (a hard link) is
// written in place, so that both names show the new subtitle.
TEST_F(SubtitleReplaceTest, KeepsModeLinksAndOtherNames) {
    namespace fs = std::filesystem;
    fs::create_directory(folder_ + "kept");
    const std::string target = folder_ + "kept/real.srt";
    for (const auto& conversion : kConversions) {
        SCOPED_TRACE(conversion.label);
        WriteBytes(Source(), kSource);

        fs::remove(Subtitle());
        WriteBytes(Subtitle(), kOld);
        ASSERT_EQ(chmod(Subtitle().c_str(), 0640), 0);
        EXPECT_EQ(conversion.convert(Source(), Subtitle()), kConverted);
        struct stat status;
        ASSERT_EQ(stat(Subtitle().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        EXPECT_EQ(ReadBytes(Subtitle()), Expected());

        // Through a relative link to an old file, and through one to a file not there yet.
        for (bool old : {true, false}) {
            fs::remove(Subtitle());
            fs::remove(target);
            if (old) {
                WriteBytes(target, kOld);
            }
            fs::create_symlink("kept/real.srt", Subtitle());
            EXPECT_EQ(conversion.convert(Source(), Subtitle()), kConverted);
            EXPECT_TRUE(fs::is_symlink(Subtitle()));
            EXPECT_EQ(ReadBytes(target), Expected());
            EXPECT_EQ(Listing(folder_ + "kept"), std::vector<std::string>{"real.srt"});
        }

        fs::remove(Subtitle());
        WriteBytes(target, kOld);
        fs::create_hard_link(target, Subtitle());
        EXPECT_EQ(conversion.convert(Source(), Subtitle()), kConverted);
        EXPECT_EQ(ReadBytes(target), Expected());
        EXPECT_EQ(fs::hard_link_count(Subtitle()), 2u);
        fs::remove(target);
        EXPECT_EQ(Listing(folder_), (std::vector<std::string>{"kept", "memo.srt", "memo.txt"}));
    }
}

// The bits beyond the permissions stay too: set-user-ID, set-group-ID and sticky, alone and
// together, as the old file had them.
TEST_F(SubtitleReplaceTest, KeepsTheSpecialModeBits) {
    for (const auto& conversion : kConversions) {
        for (mode_t mode : {04755, 02644, 01644, 07750, 0600}) {
            SCOPED_TRACE(std::string(conversion.label) + ", mode " + std::to_string(mode));
            WriteBytes(Source(), kSource);
            WriteBytes(Subtitle(), kOld);
            ASSERT_EQ(chmod(Subtitle().c_str(), mode), 0);
            EXPECT_EQ(conversion.convert(Source(), Subtitle()), kConverted);
            struct stat status;
            ASSERT_EQ(stat(Subtitle().c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, mode);
            EXPECT_EQ(ReadBytes(Subtitle()), Expected());
            EXPECT_EQ(ReadBytes(Source()), kSource);
        }
    }
}

// Where the system allows it (as root), the new file takes the old one's owner and group,
// even when only one of the two is another than the converting user's.
TEST_F(SubtitleReplaceTest, KeepsTheOwnerWhereAllowed) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file away";
    }
    const struct {
        uid_t owner;
        gid_t group;
    } cases[] = {{1234, 1234}, {0, 1234}, {1234, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.owner) + ":" + std::to_string(c.group));
        WriteBytes(Source(), kSource);
        WriteBytes(Subtitle(), kOld);
        ASSERT_EQ(chown(Subtitle().c_str(), c.owner, c.group), 0);
        ASSERT_EQ(chmod(Subtitle().c_str(), 06640), 0);
        EXPECT_EQ(ConvertPlain(Source(), Subtitle()), kConverted);
        struct stat status;
        ASSERT_EQ(stat(Subtitle().c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.group);
        EXPECT_EQ(status.st_mode & 07777, 06640u) << "the mode, set after the owner";
        EXPECT_EQ(ReadBytes(Subtitle()), Expected());
        EXPECT_EQ(ReadBytes(Source()), kSource);
    }
}

// A file under the temporary name that is another name of the source is no leftover: it is
// never removed, and the conversion stops before anything changes.
TEST_F(SubtitleReplaceTest, TheSourceUnderTheTemporaryNameIsLeftAlone) {
    WriteBytes(Source(), kSource);
    WriteBytes(Subtitle(), kOld);
    std::filesystem::create_hard_link(Source(), Temporary());
    for (const auto& conversion : kConversions) {
        SCOPED_TRACE(conversion.label);
        EXPECT_EQ(conversion.convert(Source(), Subtitle()), kSubtitleNotCreated);
        EXPECT_EQ(ReadBytes(Temporary()), kSource);
        EXPECT_EQ(ReadBytes(Source()), kSource);
        EXPECT_EQ(ReadBytes(Subtitle()), kOld);
    }
}

// A chain of links is followed to its end: the file there is replaced whole by the new
// subtitle (a program that holds the old one open goes on reading its bytes), and every link
// stays a link.
TEST_F(SubtitleReplaceTest, FollowsAChainOfLinks) {
    namespace fs = std::filesystem;
    for (const char* folder : {"a", "b"}) {
        fs::create_directory(folder_ + folder);
    }
    const std::string target = folder_ + "b/real.srt";
    for (const auto& conversion : kConversions) {
        SCOPED_TRACE(conversion.label);
        fs::remove(Subtitle());
        fs::remove(folder_ + "a/link.srt");
        WriteBytes(Source(), kSource);
        WriteBytes(target, kOld);
        fs::create_symlink("a/link.srt", Subtitle());
        fs::create_symlink("../b/real.srt", folder_ + "a/link.srt");
        FILE* held = fopen(target.c_str(), "rb");
        ASSERT_TRUE(held != nullptr);
        EXPECT_EQ(conversion.convert(Source(), Subtitle()), kConverted);
        EXPECT_EQ(ReadStream(held), kOld) << "the old file was written over";
        fclose(held);
        EXPECT_TRUE(fs::is_symlink(Subtitle()));
        EXPECT_TRUE(fs::is_symlink(folder_ + "a/link.srt"));
        EXPECT_EQ(ReadBytes(target), Expected());
        EXPECT_EQ(ReadBytes(Source()), kSource);
        EXPECT_EQ(Listing(folder_ + "b"), std::vector<std::string>{"real.srt"});
    }
}
#endif

}  // namespace
