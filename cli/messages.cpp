// The one table of torvane-convert's texts, in English and Japanese, and how each outcome is
// worded from it. Two languages need no message catalogue: a row holds both, so that a text
// and its translation are read and changed together, and the compiler sees to it that every
// message has both.
#include "cli/messages.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "platform/console.h"
#include "platform/user_language.h"

// Fills %1 in the line edges and in every Show call, and leads each line that MessageLine builds.
static const char kProgram[] = "torvane-convert";

// SayRow picks the framing by kind: only kWhole is printed bare, and the other three are wrapped
// in the program's name and a line end.
enum MessageKind {
    kError,       // "torvane-convert: TEXT" and a line end
    kWarning,     // the same; a console about to close waits for it
    kUsageError,  // an error, then the hint to --help
    kWhole,       // the text as it stands
};

// A row: which message it is (kept in step with the enum, which indexes the table), how it is
// printed, and its text in each language. The English is ASCII; the Japanese is UTF-8 and
// speaks to the user in the polite form, in the words of the window, the timeline page and
// the Japanese README. A Japanese row may leave out a word the English needs: the help text
// writes the marker itself, which the output then puts in the terminal's encoding.
struct MessageRow {
    // Must equal the row's own index, because TextOf and SayRow index kMessages directly by
    // Message; RowsInOrder checks this at compile time.
    Message message;
    MessageKind kind;
    const char* english;
    const char* japanese;
};

// Declared constexpr so that RowsInOrder can read it inside a static_assert. In the error rows, %1
// is the script or source path, %2 the subtitle, recording or page path, and %3 errno's reason as
// SayFailure fills it. In the rows that Show prints, %1 is always the program's name.
static constexpr MessageRow kMessages[] = {
    {kMessageNone, kWhole, "", ""},
    {kMessageSourceNotOpened, kError, "%1: cannot open: %3", "%1: 開けません: %3"},
    {kMessageSourceNotRegular, kError, "%1: cannot open: not a regular file",
     "%1: 開けません: ふつうのファイルではありません"},
    {kMessageSubtitleIsSource, kError,
     "%1: the subtitle file %2 would be the source itself; skipped",
     "%1: 字幕ファイル %2 がこのファイル自身になってしまうため、変換しませんでした"},
    {kMessageSubtitleNotCreated, kError, "%1: cannot create %2: %3", "%1: %2 を作れません: %3"},
    {kMessageSubtitleWriteFailed, kError, "%1: writing %2 failed; it is incomplete",
     "%1: %2 を書き込めませんでした。%2 は途中までしか書かれていません"},
    {kMessageSubtitleNotWritten, kError, "%1: writing %2 failed: %3; it was left as it was",
     "%1: %2 を書き込めませんでした（%3）。%2 は元のままです"},
    {kMessageSubtitleNotReplaced, kError, "%1: cannot replace %2: %3; it was left as it was",
     "%1: %2 を置き換えられませんでした（%3）。%2 は元のままです"},
    {kMessageSourceIsUtf16, kError,
     "%1: the file is UTF-16, which --utf-8 does not read; save it as UTF-8 (in Notepad: File > "
     "Save As, Encoding: UTF-8) and convert it again",
     "%1: UTF-16 のファイルは --utf-8 でも読めません。メモ帳の［名前を付けて保存］で、文字コードを"
     "「UTF-8」にして保存し直してから、もう一度変換してください"},
    {kMessageShiftJisUnavailable, kError, "%1: this system cannot decode Shift-JIS (code page 932)",
     "%1: このシステムでは Shift-JIS（コードページ 932）を読めません"},
    {kMessageNotTextFile, kError, "%1: not a text file (the name must hold \".txt\" or \".TXT\")",
     "%1: "
     "テキストファイルではありません（名前に「.txt」か「.TXT」を含むファイルだけを変換します）"},
    {kMessagePathTooLong, kError, "%1: path too long", "%1: パスが長すぎます"},
    {kMessageNameUnspellable, kError, "%1: cannot open: code page %2 cannot spell this name",
     "%1: 開けません: コードページ %2 ではこの名前を表せません"},
    {kMessageCutShort, kError,
     "a file was cut short by another program while it was being read; the conversion stopped "
     "there",
     "読んでいる途中のファイルをほかのプログラムが短く切り詰めたため、そこで変換を止めました"},
    {kMessageOutOfMemory, kError, "out of memory", "メモリーが足りません"},
    {kMessageScriptOutOfMemory, kError, "%1: out of memory", "%1: メモリーが足りません"},
    {kMessageScriptHasNoText, kError, "%1: the script has no text to time to %2",
     "%1: 台本に、%2 に合わせる文字がありません"},
    {kMessageRecordingNotOpened, kError, "%2: cannot open: %3", "%2: 開けません: %3"},
    {kMessageRecordingNotSound, kError,
     "%2: not a recording this system can decode, or a damaged one",
     "%2: このシステムで読める録音ではないか、壊れた録音です"},
    {kMessageRecordingHasNoSound, kError, "%2: the video holds no sound",
     "%2: 動画に音声が入っていません"},
    {kMessageDecodersMissing, kError,
     "%2: cannot read recordings: this system's decoders for sound and video cannot be loaded",
     "%2: 録音を読めません: このシステムの音声と動画のデコーダーを読み込めません"},
    {kMessageRecordingOutOfMemory, kError, "%2: out of memory while reading the recording",
     "%2: 録音を読んでいる途中でメモリーが足りなくなりました"},
    {kMessageAlignOutOfMemory, kError, "%2: out of memory", "%2: メモリーが足りません"},
    {kMessageNoSpeech, kError, "%2: no speech found in the recording",
     "%2: 録音に話し声が見つかりません"},
    {kMessageNoScriptForRecording, kError,
     "%1: no script of the same name (a \".txt\" file) among the files to time to this "
     "recording",
     "%1: "
     "この録音に合わせる同じ名前の台本（「.txt」のファイル）が、指定したファイルの中にありません"},
    {kMessageTimelinePathTooLong, kError, "%1: path too long for the timeline",
     "%1: タイムラインのパスが長すぎます"},
    {kMessageTimelineNotCreated, kError, "%1: cannot create %2: %3", "%1: %2 を作れません: %3"},
    {kMessageTimelineWriteFailed, kError, "%1: writing %2 failed; it is incomplete",
     "%1: %2 を書き込めませんでした。%2 は途中までしか書かれていません"},
    {kMessageBytesReplaced, kWarning,
     "%1: warning: bytes that are not valid %2 were written as U+FFFD; the first is at byte "
     "offset %3",
     "%1: 警告: %2 として正しくないバイトを U+FFFD として書きました。最初のものは先頭から %3 "
     "バイトの"
     "位置です"},
    {kMessageEntryWeak, kWarning,
     "%1: warning: entry %2 around %3: check it (placed without confidence)",
     "%1: 警告: %2 番の字幕（%3 "
     "あたり）を確認してください（自信を持って時刻を決められませんでした）"},
    {kMessageEntrySqueezed, kWarning,
     "%1: warning: entry %2 around %3: check it (the speech leaves too little room)",
     "%1: 警告: %2 番の字幕（%3 "
     "あたり）を確認してください（話し声に対して字幕が多く、詰めて並べました）"},
    {kMessageEntriesWeak, kWarning,
     "%1: warning: entries %2-%3 around %4: check them (placed without confidence)",
     "%1: 警告: %2 番から %3 番の字幕（%4 "
     "あたり）を確認してください（自信を持って時刻を決められません"
     "でした）"},
    {kMessageEntriesSqueezed, kWarning,
     "%1: warning: entries %2-%3 around %4: check them (the speech leaves too little room)",
     "%1: 警告: %2 番から %3 番の字幕（%4 "
     "あたり）を確認してください（話し声に対して字幕が多く、詰め"
     "て並べました）"},
    {kMessageMoreEntries, kWarning,
     "%1: warning: %2 more entries to check; --timeline shows them all",
     "%1: 警告: ほかにも確認が必要な字幕が %2 件あります。--timeline のページにすべて表示されます"},
    {kMessageUnknownOption, kUsageError, "unknown option: %1", "不明なオプションです: %1"},
    {kMessageOptionNeedsValue, kUsageError, "option requires an argument: %1",
     "値が必要なオプションです: %1"},
    {kMessageUnknownEncoding, kUsageError, "unknown encoding '%1' (use shift-jis or utf-8)",
     "不明な文字コードです: 「%1」（shift-jis か utf-8 を指定してください）"},
    {kMessageIntervalNotDigits, kUsageError,
     "interval '%1' is not a whole number written in the digits 0-9",
     "秒間隔「%1」は、0～9 の数字だけで書いた整数ではありません"},
    {kMessageIntervalTooSmall, kUsageError, "interval '%1' is too small (the least is 1 second)",
     "秒間隔「%1」は小さ過ぎます（1 秒以上にしてください）"},
    {kMessageIntervalTooLarge, kUsageError, "interval '%1' is too large (the most is 60 seconds)",
     "秒間隔「%1」は大き過ぎます（60 秒以下にしてください）"},
    {kMessageSpeedNotDigits, kUsageError,
     "reading speed '%1' is not a whole number written in the digits 0-9",
     "読む速さ「%1」は、0～9 の数字だけで書いた整数ではありません"},
    {kMessageSpeedTooSmall, kUsageError,
     "reading speed '%1' is too small (the least is 1 character a second)",
     "読む速さ「%1」は小さ過ぎます（1 秒に 1 文字以上にしてください）"},
    {kMessageSpeedTooLarge, kUsageError,
     "reading speed '%1' is too large (the most is 30 characters a second)",
     "読む速さ「%1」は大き過ぎます（1 秒に 30 文字以下にしてください）"},
    {kMessageFromWithoutUtf8, kUsageError, "--from is only for --utf-8",
     "--from は --utf-8 と一緒に使います"},
    {kMessageTimingsCombined, kUsageError,
     "--interval, --cps and --audio each choose the timing: give one",
     "--interval、--cps、--audio はどれも時刻の付け方を決めます。1つだけ指定してください"},
    {kMessageTimelineWithoutRecording, kUsageError,
     "--timeline is only for a recording (--audio, or one among the files)",
     "--timeline は、録音（--audio か、ファイルの中の録音）と一緒に使います"},
    {kMessageRecordingIsTiming, kUsageError,
     "a recording among the files is a timing of its own: give no --interval, --cps or --audio "
     "with it",
     "ファイルの中の録音は、それだけで時刻の付け方を決めます。--interval、--cps、--audio は一緒に"
     "指定しないでください"},
    {kMessageAudioTimesOneFile, kUsageError, "--audio times one FILE: give exactly one",
     "--audio で時刻を付ける FILE は1つだけです。1つ指定してください"},
    {kMessageNoFile, kUsageError, "no FILE given", "FILE が指定されていません"},
    {kMessageTryHelp, kWhole, "Try '%1 --help' for more information.\n",
     "詳しくは「%1 --help」を実行してください。\n"},
    // Every line fits an 80-column terminal.
    {kMessageUsage, kWhole,
     "Usage: %1 [--interval N] FILE...\n"
     "  or:  %1 --utf-8 [--from ENCODING] [--interval N] FILE...\n"
     "  or:  %1 [--utf-8] --cps N FILE...\n"
     "  or:  %1 [--utf-8] [--timeline] --audio RECORDING FILE\n"
     "  or:  %1 [--utf-8] [--timeline] FILE RECORDING...\n"
     "Writes beside each FILE (a name holding \".txt\" or \".TXT\") a subtitle\n"
     "file named like it with its last four bytes replaced by \".srt\": one entry\n"
     "per line, or per group of lines closed by a line \"%2>>\" in Shift-JIS.\n"
     "The text keeps its bytes, as dropping FILE onto the Torvane window would.\n"
     "\n"
     "Timing, one of three (the fixed beat of 5 seconds if none is given):\n"
     "  -i, --interval N  seconds between entries, 1 to 60 (default %3)\n"
     "      --cps N       as long as each entry's text takes to read at N\n"
     "                    characters a second, 1 to 30 (Japanese subtitles use\n"
     "                    4); a half-width character counts half; each entry\n"
     "                    lasts 5/6 s to 7 s, 2 frames (83 ms) after the last\n"
     "      --audio RECORDING  each entry where it is spoken in RECORDING (WAV,\n"
     "                    MP3, M4A, AAC, MP4, MOV, MKV or WebM)\n"
     "      --timeline    with a recording, also write beside FILE a page named\n"
     "                    like it with \".timeline.html\": the loudness of the\n"
     "                    recording and the span of every entry\n"
     "A RECORDING among the files times the FILE named the same but for its\n"
     "ending (talk.mp4 times talk.txt), as --audio would. With --cps or a\n"
     "recording, the times have milliseconds.\n"
     "\n"
     "  -u, --utf-8       write the subtitle in UTF-8, as video sites, editors\n"
     "                    and players want it; each FILE is read as UTF-8 if it\n"
     "                    begins with a UTF-8 byte-order mark or is valid UTF-8\n"
     "                    beyond ASCII, else as Shift-JIS (code page 932), and\n"
     "                    the marker is looked for in that encoding; UTF-16\n"
     "                    files are refused\n"
     "      --from ENCODING  with --utf-8: read every FILE as shift-jis or utf-8\n"
     "  -h, --help        show this help and exit\n"
     "      --version     show the version and exit\n"
     "\n"
     "Exit status: 0 if every file was converted, 1 if any was not, 2 on a usage\n"
     "error. With --utf-8, bytes that cannot be decoded are written as U+FFFD and\n"
     "a warning names the first; the file still counts as converted. So it does\n"
     "when a warning names entries that a recording could not time with\n"
     "confidence: check those entries.\n",
     "使い方: %1 [--interval N] FILE...\n"
     " または: %1 --utf-8 [--from ENCODING] [--interval N] FILE...\n"
     " または: %1 [--utf-8] --cps N FILE...\n"
     " または: %1 [--utf-8] [--timeline] --audio RECORDING FILE\n"
     " または: %1 [--utf-8] [--timeline] FILE RECORDING...\n"
     "FILE（名前に「.txt」か「.TXT」を含むファイル）ごとに、名前の最後の4バイトを\n"
     "「.srt」に替えた字幕ファイルを、同じフォルダーに作ります。テキストの1行が\n"
     "字幕の1つになります。Shift-JIS の「<<改行>>」で始まる行（マーカー）がある\n"
     "ときは、マーカーまでの行が1つの字幕になります。文字のバイトはそのまま写し\n"
     "ます（Torvane のウィンドウに FILE をドロップしたときと同じです）。\n"
     "\n"
     "時刻の付け方（次の3つのどれか1つ。指定しなければ5秒間隔）:\n"
     "  -i, --interval N  字幕の秒間隔。1～60 秒（既定は %3）\n"
     "      --cps N       字幕の文を1秒に N 文字の速さで読む長さで表示します。\n"
     "                    1～30（日本語の字幕では 4 が目安）。半角の文字は 0.5\n"
     "                    文字と数えます。各字幕は 5/6 秒～7 秒で、前の字幕の\n"
     "                    2 フレーム（83 ms）後に始まります\n"
     "      --audio RECORDING  各字幕を、RECORDING でその文が話されている時刻に\n"
     "                    合わせます（WAV、MP3、M4A、AAC、MP4、MOV、MKV、WebM）\n"
     "      --timeline    録音に合わせるとき、FILE の隣にタイムラインのページ\n"
     "                    （「.timeline.html」）も作ります。録音の音の大きさと、\n"
     "                    各字幕の範囲を表示します\n"
     "ファイルの中の RECORDING は、末尾だけが違う同じ名前の FILE に時刻を付けます\n"
     "（talk.mp4 は talk.txt に）。--audio と同じです。--cps や録音を使ったときは、\n"
     "時刻はミリ秒まで書かれます。\n"
     "\n"
     "  -u, --utf-8       字幕ファイルを UTF-8 で書きます（動画サイト、編集ソフト、\n"
     "                    プレーヤー向け）。FILE は、UTF-8 の BOM で始まるとき、\n"
     "                    または正しい UTF-8 で ASCII 以外の文字を含むときは UTF-8、\n"
     "                    それ以外は Shift-JIS（コードページ 932）として読み、\n"
     "                    マーカーもその文字コードで探します。UTF-16 のファイルは\n"
     "                    変換しません\n"
     "      --from ENCODING  --utf-8 と一緒に使い、どの FILE も shift-jis か\n"
     "                    utf-8 として読みます\n"
     "  -h, --help        この使い方を表示して終わります\n"
     "      --version     バージョンを表示して終わります\n"
     "\n"
     "終了コード: すべて変換できたときは 0、変換できなかったファイルがあるときは\n"
     "1、オプションの誤りは 2 です。--utf-8 で文字として読めないバイトは U+FFFD\n"
     "として書き、最初のものを警告で示します。このときも、変換できたものとして\n"
     "数えます。録音に自信を持って合わせられなかった字幕を警告で示したときも\n"
     "同じです。その字幕を確認してください。\n"},
    {kMessageVersion, kWhole, "%1 (Torvane) %2\n", "%1 (Torvane) %2\n"},
    {kMessagePressAnyKey, kWhole, "Press any key to close this window.",
     "何かキーを押すと、このウィンドウを閉じます。"},
};

// Adding an enumerator to Message without adding a row, or the reverse, stops the build here.
static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == kMessageCount, "a row for every message");

// Evaluated by the compiler: if a row is inserted out of place, its message differs from its index
// and the static_assert below fails.
static constexpr bool RowsInOrder() {
    for (size_t i = 0; i < sizeof(kMessages) / sizeof(kMessages[0]); ++i) {
        if (kMessages[i].message != static_cast<Message>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInOrder(), "the rows in the order of the enum");

enum Language {
    kEnglish,
    kJapanese,
};

// True for a locale name of Japanese: "ja", "ja_JP.UTF-8", "ja_JP.eucJP", "japanese".
static bool NamesJapanese(const char* locale) {
    // The caller passes only non-empty values, so when the first byte is 'j' the second byte is at
    // worst the terminator and the test simply fails. Any name that begins with "ja" counts as
    // Japanese.
    return locale[0] == 'j' && locale[1] == 'a';
}

// The first of the variables that choose the language of messages that is set and not empty
// decides, on every system: a script can ask for the English with LC_ALL=C wherever it runs.
// With none of them, as under cmd.exe, PowerShell or Explorer, the system's own setting.
static Language ChooseLanguage() {
    // Checked in this order, so LC_ALL=C with LANG=ja_JP.UTF-8 gives English. An empty LC_ALL is
    // skipped, so LC_ALL= with LANG=ja_JP.UTF-8 gives Japanese.
    static const char* const kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : kVariables) {
        const char* value = getenv(name);
        if (value != NULL && value[0] != '\0') {
            return NamesJapanese(value) ? kJapanese : kEnglish;
        }
    }
    return SystemLanguageIsJapanese() ? kJapanese : kEnglish;
}

static Language CurrentLanguage() {
    // A function-local static, so the choice is made once, at the first message, and every later
    // message of the run keeps the same language even if the environment changes.
    static const Language language = ChooseLanguage();
    return language;
}

// Indexes the table by the enum value, which is sound only because of the RowsInOrder check.
static const char* TextOf(Message message) {
    const MessageRow* row = &kMessages[message];
    return CurrentLanguage() == kJapanese ? row->japanese : row->english;
}

// A message's text and the words for its %1..%4 (an absent word as nothing); bit i of
// tableWords marks words[i] as words of the table (UTF-8) rather than the system's.
struct Expansion {
    const char* text;
    const char* words[4];
    // For example, 1 marks only %1 (kProgram) as table text, and 1u << 2 marks only %3, a Japanese
    // reason from JapaneseReason; every unmarked word is passed as kTextSystem.
    unsigned tableWords;
};

// Writes the text in runs between its words.
static void PutExpanded(FILE* out, const Expansion* expansion) {
    // The writer is chosen once per expansion. Every run of row text is passed as kTextUtf8, and
    // each word is passed with the encoding its tableWords bit gives.
    void (*put)(FILE*, const char*, size_t, TextEncoding) =
        CurrentLanguage() == kJapanese ? PutJapaneseText : PutEnglishText;
    const char* run = expansion->text;
    const char* c = run;
    for (; *c != '\0'; ++c) {
        // Only %1 to %4 are placeholders; any other '%', as in "100%", is copied as text. Reading
        // c[1] is in bounds because c[0] is not the terminator.
        if (c[0] == '%' && c[1] >= '1' && c[1] <= '4') {
            put(out, run, static_cast<size_t>(c - run), kTextUtf8);
            const int index = c[1] - '1';
            const char* word = expansion->words[index];
            // An absent word writes nothing, so a placeholder with no word simply vanishes from
            // the line.
            if (word != NULL) {
                put(out, word, strlen(word),
                    (expansion->tableWords >> index & 1) != 0 ? kTextUtf8 : kTextSystem);
            }
            // Steps onto the digit, so the run restarts after it. With "%1: x", the first put
            // writes zero bytes, the word follows, and the run resumes at ": x".
            ++c;
            run = c + 1;
        }
    }
    // Writes the tail after the last placeholder, which may be zero bytes, as when the text ends
    // in "%1".
    put(out, run, static_cast<size_t>(c - run), kTextUtf8);
}

// The text "torvane-convert: " that begins a message's line, and the line's end.
static void PutLineEdge(const char* edge) {
    // Goes through the same writer as the message, so the prefix and the line end reach stderr the
    // same way as the text between them. The bit 1 marks kProgram as table text.
    Expansion expansion = {edge, {kProgram, NULL, NULL, NULL}, 1};
    PutExpanded(stderr, &expansion);
}

// Usage errors are followed by the --help hint, which Show fills with the program's name. Warnings
// call NoteWarningPrinted after the whole line is out.
static void SayRow(Message message, const char* const words[4], unsigned tableWords) {
    const MessageRow* row = &kMessages[message];
    const Expansion expansion = {
        TextOf(message), {words[0], words[1], words[2], words[3]}, tableWords};
    if (row->kind == kWhole) {
        PutExpanded(stderr, &expansion);
        return;
    }
    PutLineEdge("%1: ");
    PutExpanded(stderr, &expansion);
    PutLineEdge("\n");
    if (row->kind == kUsageError) {
        Show(stderr, kMessageTryHelp);
    }
    if (row->kind == kWarning) {
        NoteWarningPrinted();
    }
}

// Passes no table bits, so every word (paths, or numbers from snprintf) is handed over as system
// text.
void Say(Message message, const char* first, const char* second, const char* third,
         const char* fourth) {
    const char* const words[4] = {first, second, third, fourth};
    SayRow(message, words, 0);
}

// %1 is always kProgram, second and third fill %2 and %3, and %4 stays empty. Only %1 is marked as
// table text, and unlike SayRow the output goes to the stream the caller gives.
void Show(FILE* out, Message message, const char* second, const char* third) {
    const Expansion expansion = {TextOf(message), {kProgram, second, third, NULL}, 1};
    PutExpanded(out, &expansion);
}

// kMessagePressAnyKey is a kWhole row, so it is printed with no program prefix and no line end.
void SayPressAnyKey() {
    Say(kMessagePressAnyKey);
}

// Skips PutExpanded, so the text comes straight from the table in the chosen language, with no
// placeholders filled and no conversion by the console writers. The static buffer is shared by
// every call, so a caller must use one line before asking for the next; snprintf cuts the line at
// 255 bytes.
const char* MessageLine(Message message) {
    static char line[256];
    snprintf(line, sizeof(line), "%s: %s\n", kProgram, TextOf(message));
    return line;
}

// The Japanese words of the reasons a file cannot be opened, created or written that a user
// meets; NULL for the others, which keep the C runtime's English.
static const char* JapaneseReason(int reason) {
    // The strings are UTF-8, like the table, which is why SayFailure marks them with a table bit.
    // Any other errno falls back to strerror.
    switch (reason) {
        case ENOENT: return "ファイルまたはフォルダーが見つかりません";
        case EACCES: return "アクセスが許可されていません";
        case EPERM: return "操作が許可されていません";
        case EISDIR: return "フォルダーです";
        case ENOTDIR: return "パスの途中にフォルダーではないものがあります";
        case ENOSPC: return "ディスクの空き容量が足りません";
        case EROFS: return "読み取り専用のドライブです";
        case ENAMETOOLONG: return "名前が長すぎます";
        case EMFILE: return "開いているファイルが多すぎます";
        case ENOMEM: return "メモリーが足りません";
        case EIO: return "ディスクの読み書きでエラーが起きました";
        case EEXIST: return "同じ名前のファイルがすでにあります";
        case EBUSY: return "ほかのプログラムが使用中です";
        default: return NULL;
    }
}

// Says a failure's row, of two names and errno's reason, unless it has none.
static void SayFailure(Message message, const char* first, const char* second, int reason) {
    // kMessageNone stands for the success outcomes (kConverted, kTimingFound, kTimelineWritten)
    // and for kTimingFailed, so reporting any of these prints nothing.
    if (message == kMessageNone) {
        return;
    }
    // The Japanese wording is looked up only for Japanese output; English always takes strerror.
    // For example, ENOSPC on creating a subtitle gives "%1: %2 を作れません: ディスクの空き容量が足りません".
    const char* japanese = CurrentLanguage() == kJapanese ? JapaneseReason(reason) : NULL;
    const char* const words[4] = {first, second, japanese != NULL ? japanese : strerror(reason),
                                  NULL};
    // Bit 2 marks %3 as UTF-8 only when it came from JapaneseReason; text from strerror stays
    // system text.
    SayRow(message, words, japanese != NULL ? 1u << 2 : 0u);
}

// The rows of a conversion's outcomes, in the order of ConvertOutcome.
static const Message kConversionMessages[] = {
    kMessageNone,                 // kConverted
    kMessageSourceNotOpened,      // kSourceNotOpened
    kMessageSourceNotRegular,     // kSourceNotRegularFile
    kMessageSubtitleIsSource,     // kSubtitleIsSource
    kMessageSubtitleNotCreated,   // kSubtitleNotCreated
    kMessageSubtitleWriteFailed,  // kSubtitleWriteFailed
    kMessageSubtitleNotWritten,   // kSubtitleNotWritten
    kMessageSubtitleNotReplaced,  // kSubtitleNotReplaced
    kMessageSourceIsUtf16,        // kSourceIsUtf16
    kMessageShiftJisUnavailable,  // kShiftJisUnavailable
    kMessageNone,                 // kTimingFailed: worded by ReportTimingFailure
};
// Catches a table that is one row short or long of kTimingFailed + 1, since outcomes are matched
// to rows only by position.
static_assert(sizeof(kConversionMessages) / sizeof(kConversionMessages[0]) == kTimingFailed + 1,
              "a row for every outcome of a conversion");

// The outcome indexes the table directly, so its value must lie between kConverted and
// kTimingFailed.
void ReportConversionFailure(const char* path, const char* subtitlePath, ConvertOutcome outcome,
                             int reason) {
    SayFailure(kConversionMessages[outcome], path, subtitlePath, reason);
}

// The rows of a timing's outcomes, in the order of TimingOutcome.
static const Message kTimingMessages[] = {
    kMessageNone,                  // kTimingFound
    kMessageOutOfMemory,           // kTimingOutOfMemory
    kMessageScriptOutOfMemory,     // kTimingScriptOutOfMemory
    kMessageScriptHasNoText,       // kTimingScriptHasNoText
    kMessageRecordingNotOpened,    // kTimingRecordingNotOpened
    kMessageRecordingNotSound,     // kTimingRecordingNotSound
    kMessageRecordingHasNoSound,   // kTimingRecordingHasNoSound
    kMessageDecodersMissing,       // kTimingDecodersMissing
    kMessageRecordingOutOfMemory,  // kTimingRecordingOutOfMemory
    kMessageAlignOutOfMemory,      // kTimingAlignOutOfMemory
    kMessageNoSpeech,              // kTimingNoSpeech
};
// Like the conversion table, the rows are tied to TimingOutcome only by their position; this
// checks only their count.
static_assert(sizeof(kTimingMessages) / sizeof(kTimingMessages[0]) == kTimingNoSpeech + 1,
              "a row for every outcome of a timing");

// The script path fills %1 and the recording path fills %2, which is why the recording rows above
// begin with %2.
void ReportTimingFailure(const char* scriptPath, const char* recordingPath, TimingOutcome outcome,
                         int reason) {
    SayFailure(kTimingMessages[outcome], scriptPath, recordingPath, reason);
}

// The rows of a timeline page's outcomes, in the order of TimelineOutcome.
static const Message kTimelineMessages[] = {
    kMessageNone,                 // kTimelineWritten
    kMessageTimelinePathTooLong,  // kTimelinePathTooLong
    kMessageTimelineNotCreated,   // kTimelineNotCreated
    kMessageTimelineWriteFailed,  // kTimelineWriteFailed
};
// Checks that the table has exactly one row for each timeline outcome, up to kTimelineWriteFailed.
static_assert(sizeof(kTimelineMessages) / sizeof(kTimelineMessages[0]) == kTimelineWriteFailed + 1,
              "a row for every outcome of a timeline page");

// The page path fills %2, so the not-created and write-failed rows name the timeline page.
void ReportTimelineFailure(const char* scriptPath, const char* pagePath, TimelineOutcome outcome,
                           int reason) {
    SayFailure(kTimelineMessages[outcome], scriptPath, pagePath, reason);
}

// Prints nothing unless some bytes were replaced. %2 names the encoding the file was actually read
// as, and %3 is the offset of the first replaced byte, counted from 0.
void WarnOfReplacedBytes(const char* path, const SourceDecoding* decoding) {
    if (!decoding->replaced) {
        return;
    }
    // 24 bytes hold any 64-bit value in decimal: at most 20 digits, a sign and the terminator.
    char offset[24];
    snprintf(offset, sizeof(offset), "%lld", decoding->firstReplacedOffset);
    Say(kMessageBytesReplaced, path, decoding->encoding == kEncodingUtf8 ? "UTF-8" : "Shift-JIS",
        offset);
}

// Caps the named warnings at ten lines; runs beyond the tenth are only added to the closing count.
enum { kWarningLines = 10 };  // runs of doubtful entries named one by one; the rest are counted

// Walks every run through the cursor from, even after ten lines are out, so that the closing count
// covers all the remaining entries.
void WarnOfDoubts(const char* scriptPath, const RecordingTiming* timing) {
    size_t lines = 0;
    unsigned long unnamed = 0;
    size_t from = 0;
    DoubtfulRun run;
    while (NextDoubtfulRun(timing, &from, &run)) {
        if (lines == kWarningLines) {
            // Counts entries, not runs: a run whose first is 12 and end is 15 adds 3 to the total.
            unnamed += static_cast<unsigned long>(run.end - run.first);
            continue;
        }
        // Truncates to whole seconds and prints hh:mm:ss; for example, 3723500 ms gives 3723 s,
        // which prints as 01:02:03.
        const long long seconds = run.startMs / 1000;
        char around[32];
        snprintf(around, sizeof(around), "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                 seconds % 60);
        char first[24];
        char last[24];
        // first is zero-based and end is one past the last entry, so first 4 and end 7 read as
        // "entries 5-7". A run whose end minus first is 1, such as first 4 and end 5, reads as
        // "entry 5".
        snprintf(first, sizeof(first), "%lu", static_cast<unsigned long>(run.first + 1));
        snprintf(last, sizeof(last), "%lu", static_cast<unsigned long>(run.end));
        if (run.end - run.first == 1) {
            Say(run.squeezed ? kMessageEntrySqueezed : kMessageEntryWeak, scriptPath, first,
                around);
        } else {
            Say(run.squeezed ? kMessageEntriesSqueezed : kMessageEntriesWeak, scriptPath, first,
                last, around);
        }
        ++lines;
    }
    // Appears only when more than ten runs were found, and then tells the user how many entries
    // the named lines left out.
    if (unnamed > 0) {
        char count[24];
        snprintf(count, sizeof(count), "%lu", unnamed);
        Say(kMessageMoreEntries, scriptPath, count);
    }
}
