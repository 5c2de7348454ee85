// Decoding with FFmpeg's libraries, for all but a WAV of plain samples. They are opened with
// dlopen when a recording first needs them: a program that reads none neither links nor
// loads them (they bring 130 libraries and some 28 MB of resident memory with them).
#include "decode/recording.h"

#include "decode/cut_short.h"
#include "decode/plain_wav.h"
#include "memory/growth.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

// The major versions the headers describe: a library of another version may lay out its
// structures otherwise, so it is not taken.
#ifdef TORVANE_DECODER_LIBRARIES_MISSING
#define FFMPEG_SONAME(name, major) "lib" name ".so.missing"
#else
#define FFMPEG_SONAME(name, major) "lib" name ".so." #major
#endif
#define FFMPEG_SONAME_OF(name, major) FFMPEG_SONAME(name, major)

struct FfmpegFunctions {
    decltype(&av_log_set_level) logSetLevel;
    decltype(&av_dict_set) dictSet;
    decltype(&av_dict_free) dictFree;
    decltype(&av_frame_alloc) frameAlloc;
    decltype(&av_frame_free) frameFree;
    decltype(&avcodec_find_decoder) findDecoder;
    decltype(&avcodec_alloc_context3) allocContext;
    decltype(&avcodec_parameters_to_context) parametersToContext;
    decltype(&avcodec_open2) openCodec;
    decltype(&avcodec_send_packet) sendPacket;
    decltype(&avcodec_receive_frame) receiveFrame;
    decltype(&avcodec_free_context) freeContext;
    decltype(&av_packet_alloc) packetAlloc;
    decltype(&av_packet_free) packetFree;
    decltype(&av_packet_unref) packetUnref;
    decltype(&avformat_open_input) openInput;
    decltype(&avformat_find_stream_info) findStreamInfo;
    decltype(&av_read_frame) readFrame;
    decltype(&avformat_close_input) closeInput;
};

static FfmpegFunctions g_ff;
static int g_ffState;  // 0 not tried, 1 loaded, -1 cannot be loaded

static bool Bind(void* library, const char* name, void* slot) {
    void* symbol = library != NULL ? dlsym(library, name) : NULL;
    memcpy(slot, &symbol, sizeof symbol);
    return symbol != NULL;
}

static bool LoadFfmpeg() {
    if (g_ffState != 0) {
        return g_ffState > 0;
    }
    void* util = dlopen(FFMPEG_SONAME_OF("avutil", LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* codec =
        dlopen(FFMPEG_SONAME_OF("avcodec", LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* format =
        dlopen(FFMPEG_SONAME_OF("avformat", LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    bool bound = Bind(util, "av_log_set_level", &g_ff.logSetLevel) &&
                 Bind(util, "av_dict_set", &g_ff.dictSet) &&
                 Bind(util, "av_dict_free", &g_ff.dictFree) &&
                 Bind(util, "av_frame_alloc", &g_ff.frameAlloc) &&
                 Bind(util, "av_frame_free", &g_ff.frameFree) &&
                 Bind(codec, "avcodec_find_decoder", &g_ff.findDecoder) &&
                 Bind(codec, "avcodec_alloc_context3", &g_ff.allocContext) &&
                 Bind(codec, "avcodec_parameters_to_context", &g_ff.parametersToContext) &&
                 Bind(codec, "avcodec_open2", &g_ff.openCodec) &&
                 Bind(codec, "avcodec_send_packet", &g_ff.sendPacket) &&
                 Bind(codec, "avcodec_receive_frame", &g_ff.receiveFrame) &&
                 Bind(codec, "avcodec_free_context", &g_ff.freeContext) &&
                 Bind(codec, "av_packet_alloc", &g_ff.packetAlloc) &&
                 Bind(codec, "av_packet_free", &g_ff.packetFree) &&
                 Bind(codec, "av_packet_unref", &g_ff.packetUnref) &&
                 Bind(format, "avformat_open_input", &g_ff.openInput) &&
                 Bind(format, "avformat_find_stream_info", &g_ff.findStreamInfo) &&
                 Bind(format, "av_read_frame", &g_ff.readFrame) &&
                 Bind(format, "avformat_close_input", &g_ff.closeInput);
    g_ffState = bound ? 1 : -1;
    if (bound) {
        // The outcome says what went wrong; the libraries' own lines would only add noise.
        g_ff.logSetLevel(AV_LOG_QUIET);
    }
    return bound;
}

// The file is opened before the libraries are even loaded, so that errno tells a missing
// file apart from a missing decoder.
static bool CanRead(const char* path, uint64_t* size) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    struct stat status;
    int reason = 0;
    if (fstat(fd, &status) != 0) {
        reason = errno;
    } else if (S_ISDIR(status.st_mode)) {
        reason = EISDIR;
    } else {
        *size = static_cast<uint64_t>(status.st_size);
    }
    close(fd);
    errno = reason;
    return reason == 0;
}

struct Decoding {
    AVFormatContext* format;
    AVCodecContext* codec;
    AVPacket* packet;
    AVFrame* frame;
    int stream;
    unsigned char* buffer;  // interleaved or converted samples
    size_t bufferSize;
    int64_t framesHanded;
    SoundConsumer consume;
    void* context;
};

static bool MapSampleFormat(int avFormat, SampleFormat* format) {
    switch (avFormat) {
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P: *format = kSampleInt16; return true;
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_S32P: *format = kSampleInt32; return true;
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_FLTP: *format = kSampleFloat32; return true;
        case AV_SAMPLE_FMT_DBL:
        case AV_SAMPLE_FMT_DBLP: *format = kSampleFloat64; return true;
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_U8P: *format = kSampleInt16; return true;
        case AV_SAMPLE_FMT_S64:
        case AV_SAMPLE_FMT_S64P: *format = kSampleFloat64; return true;
        default: return false;
    }
}

static bool IsPlanar(int avFormat) {
    return avFormat >= AV_SAMPLE_FMT_U8P && avFormat <= AV_SAMPLE_FMT_S64P;
}

static int SourceSampleSize(int avFormat) {
    switch (avFormat) {
        case AV_SAMPLE_FMT_U8:
        case AV_SAMPLE_FMT_U8P: return 1;
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S16P: return 2;
        case AV_SAMPLE_FMT_DBL:
        case AV_SAMPLE_FMT_DBLP:
        case AV_SAMPLE_FMT_S64:
        case AV_SAMPLE_FMT_S64P: return 8;
        default: return 4;
    }
}

static int TargetSampleSize(SampleFormat format) {
    switch (format) {
        case kSampleInt16: return 2;
        case kSampleInt24: return 3;
        case kSampleFloat64: return 8;
        default: return 4;
    }
}

// One sample from the decoder's layout to the one handed over: copied, or widened from
// unsigned 8 bits, or 64-bit integers taken as doubles.
static void ConvertSample(int avFormat, const unsigned char* from, unsigned char* to) {
    if (avFormat == AV_SAMPLE_FMT_U8 || avFormat == AV_SAMPLE_FMT_U8P) {
        const int16_t value = static_cast<int16_t>((from[0] - 128) * 256);
        memcpy(to, &value, sizeof value);
    } else if (avFormat == AV_SAMPLE_FMT_S64 || avFormat == AV_SAMPLE_FMT_S64P) {
        int64_t wide;
        memcpy(&wide, from, sizeof wide);
        const double value = static_cast<double>(wide) / 9223372036854775808.0;
        memcpy(to, &value, sizeof value);
    } else {
        memcpy(to, from, static_cast<size_t>(SourceSampleSize(avFormat)));
    }
}

// One plane of one channel is already interleaved.
static bool NeedsConversion(int avFormat, int channels) {
    return (IsPlanar(avFormat) && channels > 1) || avFormat == AV_SAMPLE_FMT_U8 ||
           avFormat == AV_SAMPLE_FMT_U8P || avFormat == AV_SAMPLE_FMT_S64 ||
           avFormat == AV_SAMPLE_FMT_S64P;
}

// Hands one decoded frame to the consumer, interleaved. False when it asked to stop or the
// frame cannot be handed over.
static bool HandFrame(Decoding* decoding, const AVFrame* frame, bool* stopped) {
    SoundFormat format;
    format.sampleRate = frame->sample_rate;
    format.channels = frame->ch_layout.nb_channels;
    if (!MapSampleFormat(frame->format, &format.sampleFormat) || format.channels <= 0 ||
        format.sampleRate <= 0) {
        return false;
    }
    const size_t frames = static_cast<size_t>(frame->nb_samples);
    if (frames == 0) {
        return true;
    }
    const void* samples = frame->extended_data[0];
    if (NeedsConversion(frame->format, format.channels)) {
        const size_t channels = static_cast<size_t>(format.channels);
        const size_t fromSize = static_cast<size_t>(SourceSampleSize(frame->format));
        const size_t toSize = static_cast<size_t>(TargetSampleSize(format.sampleFormat));
        const size_t needed = frames * channels * toSize;
        if (!GrowArray(&decoding->buffer, &decoding->bufferSize, needed, needed)) {
            return false;
        }
        const bool planar = IsPlanar(frame->format);
        unsigned char* to = decoding->buffer;
        for (size_t i = 0; i < frames; ++i) {
            for (size_t c = 0; c < channels; ++c) {
                const unsigned char* from =
                    planar ? frame->extended_data[c] + i * fromSize
                           : frame->extended_data[0] + (i * channels + c) * fromSize;
                ConvertSample(frame->format, from, to);
                to += toSize;
            }
        }
        samples = decoding->buffer;
    }
    decoding->framesHanded += static_cast<int64_t>(frames);
    if (!decoding->consume(decoding->context, &format, samples, frames)) {
        *stopped = true;
        return false;
    }
    return true;
}

// Takes every frame the decoder has ready. False when decoding must end: the consumer asked
// to stop, or a frame came in a form that cannot be handed over.
static bool DrainDecoder(Decoding* decoding, bool* stopped) {
    for (;;) {
        const int result = g_ff.receiveFrame(decoding->codec, decoding->frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
            return true;
        }
        if (result < 0) {
            return true;  // a damaged block: the next may decode, as a player would go on
        }
        if (!HandFrame(decoding, decoding->frame, stopped)) {
            return false;
        }
    }
}

static int FirstStreamOf(const AVFormatContext* format, AVMediaType type) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type == type &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A still picture opens as a one-frame video: it is not a video without sound.
static bool IsPicture(const AVFormatContext* format) {
    const char* name = format->iformat->name;
    const size_t length = strlen(name);
    return strncmp(name, "image2", 6) == 0 ||
           (length > 5 && strcmp(name + length - 5, "_pipe") == 0);
}

// What the container says the stream lasts, in samples at rate, or -1 if it does not say.
static int64_t DeclaredFrames(const AVStream* stream, int rate) {
    if (stream->duration <= 0 || stream->time_base.num <= 0 || stream->time_base.den <= 0) {
        return -1;
    }
    return static_cast<int64_t>(static_cast<double>(stream->duration) * stream->time_base.num *
                                rate / stream->time_base.den);
}

static RecordingOutcome OpenDecoder(Decoding* decoding, const char* path) {
    char url[4096 + 8];
    if (strlen(path) > 4096) {
        errno = ENAMETOOLONG;
        return kRecordingNotOpened;
    }
    // "file:" first, so that a name such as "http:talk.mp3" stays a file name; and no other
    // protocol, so that a playlist cannot send the libraries to the network.
    strcpy(url, "file:");
    strcat(url, path);
    AVDictionary* options = NULL;
    g_ff.dictSet(&options, "protocol_whitelist", "file", 0);
    const int opened = g_ff.openInput(&decoding->format, url, NULL, &options);
    g_ff.dictFree(&options);
    if (opened < 0) {
        return kRecordingNotSound;
    }
    AVFormatContext* format = decoding->format;
    decoding->stream = FirstStreamOf(format, AVMEDIA_TYPE_AUDIO);
    // Most containers name their streams in the header; only those that do not (a transport
    // stream, raw AAC) are probed further, which decodes some of every stream.
    if (decoding->stream < 0 || (format->ctx_flags & AVFMTCTX_NOHEADER) ||
        format->streams[decoding->stream]->codecpar->codec_id == AV_CODEC_ID_NONE) {
        if (g_ff.findStreamInfo(format, NULL) < 0) {
            return kRecordingNotSound;
        }
        decoding->stream = FirstStreamOf(format, AVMEDIA_TYPE_AUDIO);
    }
    if (decoding->stream < 0) {
        return FirstStreamOf(format, AVMEDIA_TYPE_VIDEO) >= 0 && !IsPicture(format)
                   ? kRecordingHasNoSound
                   : kRecordingNotSound;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard =
            static_cast<int>(i) == decoding->stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVCodecParameters* parameters = format->streams[decoding->stream]->codecpar;
    const AVCodec* decoder = g_ff.findDecoder(parameters->codec_id);
    if (decoder == NULL) {
        return kRecordingNotSound;
    }
    decoding->codec = g_ff.allocContext(decoder);
    if (decoding->codec == NULL || g_ff.parametersToContext(decoding->codec, parameters) < 0 ||
        g_ff.openCodec(decoding->codec, decoder, NULL) < 0) {
        return kRecordingNotSound;
    }
    decoding->packet = g_ff.packetAlloc();
    decoding->frame = g_ff.frameAlloc();
    if (decoding->packet == NULL || decoding->frame == NULL) {
        return kRecordingNotSound;
    }
    return kRecordingDecoded;
}

// Every packet of the sound stream through the decoder, then what it still holds.
static RecordingOutcome DecodeAll(Decoding* decoding) {
    bool stopped = false;
    bool going = true;
    int read;
    while (going && (read = g_ff.readFrame(decoding->format, decoding->packet)) >= 0) {
        if (decoding->packet->stream_index == decoding->stream) {
            // A damaged packet is refused and passed over, as a player would.
            g_ff.sendPacket(decoding->codec, decoding->packet);
            going = DrainDecoder(decoding, &stopped);
        }
        g_ff.packetUnref(decoding->packet);
    }
    if (stopped) {
        return kRecordingStopped;
    }
    if (!going || read != AVERROR_EOF) {
        return kRecordingNotSound;
    }
    g_ff.sendPacket(decoding->codec, NULL);
    if (!DrainDecoder(decoding, &stopped)) {
        return stopped ? kRecordingStopped : kRecordingNotSound;
    }
    if (decoding->framesHanded == 0) {
        return kRecordingNotSound;
    }
    // A file cut short still decodes up to the cut; the length its container declared tells.
    const int64_t declared =
        DeclaredFrames(decoding->format->streams[decoding->stream], decoding->codec->sample_rate);
    if (DecodedCutShort(decoding->framesHanded, declared, decoding->codec->sample_rate)) {
        return kRecordingNotSound;
    }
    return kRecordingDecoded;
}

RecordingOutcome DecodeRecording(const char* path, SoundConsumer consume, void* context) {
    uint64_t size = 0;
    if (!CanRead(path, &size)) {
        return kRecordingNotOpened;
    }
    // The decoders hand over what is left of a cut file without a word; its header tells.
    if (HeaderSaysCutShort(path, size)) {
        return kRecordingNotSound;
    }
    RecordingOutcome wavOutcome;
    if (ReadPlainWav(path, consume, context, &wavOutcome)) {
        return wavOutcome;
    }
    if (!LoadFfmpeg()) {
        return kRecordingDecoderMissing;
    }
    Decoding decoding;
    memset(&decoding, 0, sizeof decoding);
    decoding.consume = consume;
    decoding.context = context;
    RecordingOutcome outcome = OpenDecoder(&decoding, path);
    if (outcome == kRecordingDecoded) {
        outcome = DecodeAll(&decoding);
    }
    g_ff.frameFree(&decoding.frame);
    g_ff.packetFree(&decoding.packet);
    g_ff.freeContext(&decoding.codec);
    if (decoding.format != NULL) {
        g_ff.closeInput(&decoding.format);
    }
    free(decoding.buffer);
    return outcome;
}
