// Decoding with Media Foundation's source reader, which every Windows 10 and 11 has, for all
// but a WAV of plain samples. Its DLLs are loaded from the system folder when a recording
// needs them: the program imports none of them, so a conversion without a recording neither
// loads them nor can be handed a planted one.
#include "decode/recording.h"

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "decode/cut_short.h"
#include "decode/plain_wav.h"
#include "memory/growth.h"
#include "platform/windows_errors.h"

typedef HRESULT(WINAPI* CoInitializeExFunction)(LPVOID, DWORD);
typedef void(WINAPI* CoUninitializeFunction)();
typedef HRESULT(WINAPI* MFStartupFunction)(ULONG, DWORD);
typedef HRESULT(WINAPI* MFShutdownFunction)();
typedef HRESULT(WINAPI* MFCreateMediaTypeFunction)(IMFMediaType**);
typedef HRESULT(WINAPI* MFCreateSourceReaderFromURLFunction)(LPCWSTR, IMFAttributes*,
                                                             IMFSourceReader**);

struct MediaFoundation {
    CoInitializeExFunction coInitializeEx;
    CoUninitializeFunction coUninitialize;
    MFStartupFunction startup;
    MFShutdownFunction shutdown;
    MFCreateMediaTypeFunction createMediaType;
    MFCreateSourceReaderFromURLFunction createSourceReaderFromURL;
};

static MediaFoundation g_mf;
static int g_mfState;  // 0 not tried, 1 loaded, -1 cannot be loaded

// Sets *slot to the function `name` of the system's DLL `dll`, or to NULL.
template <typename Function>
static bool Find(const wchar_t* dll, const char* name, Function* slot) {
    HMODULE module = LoadLibraryExW(dll, NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
    FARPROC found = module != NULL ? GetProcAddress(module, name) : NULL;
    static_assert(sizeof found == sizeof *slot, "a function's address in a function pointer");
    memcpy(slot, &found, sizeof found);
    return found != NULL;
}

static bool LoadMediaFoundation() {
    if (g_mfState != 0) {
        return g_mfState > 0;
    }
    const bool loaded =
        Find(L"ole32.dll", "CoInitializeEx", &g_mf.coInitializeEx) &&
        Find(L"ole32.dll", "CoUninitialize", &g_mf.coUninitialize) &&
        Find(L"mfplat.dll", "MFStartup", &g_mf.startup) &&
        Find(L"mfplat.dll", "MFShutdown", &g_mf.shutdown) &&
        Find(L"mfplat.dll", "MFCreateMediaType", &g_mf.createMediaType) &&
        Find(L"mfreadwrite.dll", "MFCreateSourceReaderFromURL", &g_mf.createSourceReaderFromURL);
    g_mfState = loaded ? 1 : -1;
    return loaded;
}

// The file is opened before the libraries are even loaded, so that errno tells a missing
// file apart from a missing decoder.
static bool CanRead(const wchar_t* path, uint64_t* size) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return false;
    }
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ErrnoOfWindowsError(GetLastError(), EIO);
        return false;
    }
    LARGE_INTEGER length;
    *size = GetFileSizeEx(file, &length) ? static_cast<uint64_t>(length.QuadPart) : 0;
    CloseHandle(file);
    return true;
}

// The format of the samples the reader now hands over, or false if it is none of ours.
static bool ReadFormat(IMFSourceReader* reader, SoundFormat* format, UINT32* blockBytes,
                       bool* widen8) {
    IMFMediaType* type = NULL;
    if (FAILED(reader->GetCurrentMediaType(MF_SOURCE_READER_FIRST_AUDIO_STREAM, &type))) {
        return false;
    }
    GUID subtype = GUID_NULL;
    UINT32 bits = 0, channels = 0, rate = 0;
    type->GetGUID(MF_MT_SUBTYPE, &subtype);
    type->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &bits);
    type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels);
    type->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &rate);
    type->Release();
    *widen8 = false;
    if (IsEqualGUID(subtype, MFAudioFormat_PCM) && bits == 8) {
        format->sampleFormat = kSampleInt16;
        *widen8 = true;
    } else if (IsEqualGUID(subtype, MFAudioFormat_PCM) && bits == 16) {
        format->sampleFormat = kSampleInt16;
    } else if (IsEqualGUID(subtype, MFAudioFormat_PCM) && bits == 24) {
        format->sampleFormat = kSampleInt24;
    } else if (IsEqualGUID(subtype, MFAudioFormat_PCM) && bits == 32) {
        format->sampleFormat = kSampleInt32;
    } else if (IsEqualGUID(subtype, MFAudioFormat_Float) && bits == 32) {
        format->sampleFormat = kSampleFloat32;
    } else if (IsEqualGUID(subtype, MFAudioFormat_Float) && bits == 64) {
        format->sampleFormat = kSampleFloat64;
    } else {
        return false;
    }
    if (channels == 0 || rate == 0 || rate > 0x7FFFFFFF || channels > 0x7FFF) {
        return false;
    }
    format->sampleRate = static_cast<int>(rate);
    format->channels = static_cast<int>(channels);
    *blockBytes = bits / 8 * channels;
    return true;
}

// Asks for samples the analyzer can take: the stream's own if it is PCM or float already,
// else float (what the decoders make), else 16-bit PCM. The reader may not convert rates or
// channels (Wine's does not) and may hand another sample format than asked: ReadFormat takes
// whatever it settled on.
static void AskForSamples(IMFSourceReader* reader) {
    IMFMediaType* native = NULL;
    if (SUCCEEDED(reader->GetNativeMediaType(MF_SOURCE_READER_FIRST_AUDIO_STREAM, 0, &native))) {
        GUID subtype = GUID_NULL;
        native->GetGUID(MF_MT_SUBTYPE, &subtype);
        const bool plain =
            IsEqualGUID(subtype, MFAudioFormat_PCM) || IsEqualGUID(subtype, MFAudioFormat_Float);
        if (plain && SUCCEEDED(reader->SetCurrentMediaType(MF_SOURCE_READER_FIRST_AUDIO_STREAM,
                                                           NULL, native))) {
            native->Release();
            return;
        }
        native->Release();
    }
    const GUID* wanted[] = {&MFAudioFormat_Float, &MFAudioFormat_PCM};
    for (size_t i = 0; i < sizeof wanted / sizeof wanted[0]; ++i) {
        IMFMediaType* type = NULL;
        if (FAILED(g_mf.createMediaType(&type))) {
            return;
        }
        type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
        type->SetGUID(MF_MT_SUBTYPE, *wanted[i]);
        if (IsEqualGUID(*wanted[i], MFAudioFormat_PCM)) {
            type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
        }
        const HRESULT set =
            reader->SetCurrentMediaType(MF_SOURCE_READER_FIRST_AUDIO_STREAM, NULL, type);
        type->Release();
        if (SUCCEEDED(set)) {
            return;
        }
    }
}

// What the source says it lasts, in frames at rate, or -1 if it does not say.
static int64_t DeclaredFrames(IMFSourceReader* reader, int rate) {
    PROPVARIANT duration;
    PropVariantInit(&duration);
    if (FAILED(reader->GetPresentationAttribute(MF_SOURCE_READER_MEDIASOURCE, MF_PD_DURATION,
                                                &duration)) ||
        duration.vt != VT_UI8) {
        return -1;
    }
    return static_cast<int64_t>(static_cast<double>(duration.uhVal.QuadPart) * rate / 10000000.0);
}

struct Decoding {
    IMFSourceReader* reader;
    SoundFormat format;
    UINT32 blockBytes;
    bool widen8;
    short* widened;  // 8-bit samples taken to 16 bits
    size_t widenedCount;
    int64_t framesHanded;
    SoundConsumer consume;
    void* context;
};

// Hands one block of the reader's samples over. False when decoding must end.
static RecordingOutcome HandSample(Decoding* decoding, IMFSample* sample) {
    IMFMediaBuffer* buffer = NULL;
    if (FAILED(sample->ConvertToContiguousBuffer(&buffer))) {
        return kRecordingNotSound;
    }
    BYTE* data = NULL;
    DWORD length = 0;
    RecordingOutcome outcome = kRecordingDecoded;
    if (FAILED(buffer->Lock(&data, NULL, &length))) {
        buffer->Release();
        return kRecordingNotSound;
    }
    const size_t frames = length / decoding->blockBytes;
    const void* samples = data;
    if (decoding->widen8 && frames > 0) {
        const size_t count = frames * static_cast<size_t>(decoding->format.channels);
        if (!GrowArray(&decoding->widened, &decoding->widenedCount, count, count)) {
            outcome = kRecordingNotSound;
        }
        if (outcome == kRecordingDecoded) {
            for (size_t i = 0; i < count; ++i) {
                decoding->widened[i] = static_cast<short>((data[i] - 128) * 256);
            }
            samples = decoding->widened;
        }
    }
    if (outcome == kRecordingDecoded && frames > 0) {
        decoding->framesHanded += static_cast<int64_t>(frames);
        if (!decoding->consume(decoding->context, &decoding->format, samples, frames)) {
            outcome = kRecordingStopped;
        }
    }
    buffer->Unlock();
    buffer->Release();
    return outcome;
}

static RecordingOutcome ReadAll(Decoding* decoding) {
    IMFSourceReader* reader = decoding->reader;
    if (!ReadFormat(reader, &decoding->format, &decoding->blockBytes, &decoding->widen8)) {
        return kRecordingNotSound;
    }
    for (;;) {
        DWORD flags = 0;
        LONGLONG time = 0;
        IMFSample* sample = NULL;
        if (FAILED(reader->ReadSample(MF_SOURCE_READER_FIRST_AUDIO_STREAM, 0, NULL, &flags, &time,
                                      &sample)) ||
            (flags & MF_SOURCE_READERF_ERROR)) {
            if (sample != NULL) {
                sample->Release();
            }
            return kRecordingNotSound;
        }
        if ((flags & MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED) &&
            !ReadFormat(reader, &decoding->format, &decoding->blockBytes, &decoding->widen8)) {
            if (sample != NULL) {
                sample->Release();
            }
            return kRecordingNotSound;
        }
        if (sample != NULL) {
            const RecordingOutcome handed = HandSample(decoding, sample);
            sample->Release();
            if (handed != kRecordingDecoded) {
                return handed;
            }
        }
        if (flags & MF_SOURCE_READERF_ENDOFSTREAM) {
            break;
        }
    }
    if (decoding->framesHanded == 0) {
        return kRecordingNotSound;
    }
    // A file cut short still decodes up to the cut; the length the source declared tells.
    if (DecodedCutShort(decoding->framesHanded, DeclaredFrames(reader, decoding->format.sampleRate),
                        decoding->format.sampleRate)) {
        return kRecordingNotSound;
    }
    return kRecordingDecoded;
}

// Chooses the first sound stream alone. A source with no sound stream is a video without
// sound if it has a picture stream, else not a recording at all.
static RecordingOutcome ChooseSoundStream(IMFSourceReader* reader) {
    reader->SetStreamSelection(MF_SOURCE_READER_ALL_STREAMS, FALSE);
    if (SUCCEEDED(reader->SetStreamSelection(MF_SOURCE_READER_FIRST_AUDIO_STREAM, TRUE))) {
        return kRecordingDecoded;
    }
    IMFMediaType* video = NULL;
    if (SUCCEEDED(reader->GetNativeMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM, 0, &video))) {
        video->Release();
        return kRecordingHasNoSound;
    }
    return kRecordingNotSound;
}

static RecordingOutcome DecodeWidePath(const char* narrowPath, const wchar_t* path,
                                       SoundConsumer consume, void* context) {
    uint64_t size = 0;
    if (!CanRead(path, &size)) {
        return kRecordingNotOpened;
    }
    // The reader hands over what is left of a cut file without a word; its header tells.
    if (HeaderSaysCutShort(narrowPath, size)) {
        return kRecordingNotSound;
    }
    RecordingOutcome wavOutcome;
    if (ReadPlainWav(narrowPath, consume, context, &wavOutcome)) {
        return wavOutcome;
    }
    if (!LoadMediaFoundation()) {
        return kRecordingDecoderMissing;
    }
    const HRESULT com = g_mf.coInitializeEx(NULL, COINIT_MULTITHREADED);
    if (FAILED(g_mf.startup(MF_VERSION, MFSTARTUP_LITE))) {
        if (SUCCEEDED(com)) {
            g_mf.coUninitialize();
        }
        return kRecordingDecoderMissing;
    }
    Decoding decoding;
    memset(&decoding, 0, sizeof decoding);
    decoding.consume = consume;
    decoding.context = context;
    RecordingOutcome outcome = kRecordingNotSound;
    if (SUCCEEDED(g_mf.createSourceReaderFromURL(path, NULL, &decoding.reader))) {
        outcome = ChooseSoundStream(decoding.reader);
        if (outcome == kRecordingDecoded) {
            AskForSamples(decoding.reader);
            outcome = ReadAll(&decoding);
        }
        decoding.reader->Release();
    }
    free(decoding.widened);
    g_mf.shutdown();
    if (SUCCEEDED(com)) {
        g_mf.coUninitialize();
    }
    return outcome;
}

RecordingOutcome DecodeRecording(const char* path, SoundConsumer consume, void* context) {
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, NULL, 0);
    if (length <= 0) {
        errno = ENOENT;
        return kRecordingNotOpened;
    }
    wchar_t* widePath =
        static_cast<wchar_t*>(malloc(static_cast<size_t>(length) * sizeof(wchar_t)));
    if (widePath == NULL) {
        errno = ENOMEM;
        return kRecordingNotOpened;
    }
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, widePath, length);
    const RecordingOutcome outcome = DecodeWidePath(path, widePath, consume, context);
    free(widePath);
    return outcome;
}
