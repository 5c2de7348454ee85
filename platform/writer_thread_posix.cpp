// The writing thread on POSIX systems, with a ring of two buffers.
#include "platform/writer_thread.h"

#include <pthread.h>
#include <stdlib.h>

// Buffers taken in turn: the conversion fills one while the thread writes the other. More
// were measured no faster, and each costs resident memory.
enum { kRingBuffers = 2 };

static struct {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    FILE* stream;
    unsigned long long first;      // the count of the subtitle's first buffer
    size_t lengths[kRingBuffers];  // of each handed-over buffer not yet written
    unsigned long long filling;    // the count of buffers handed over; the next is filling's
    unsigned long long written;    // the count of buffers written
    int failure;                   // errno of the first failed write of this subtitle
    char* bytes[kRingBuffers];
} s_ring = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, NULL, 0, {0}, 0, 0, 0, {NULL}};

static char* RingBuffer(unsigned long long count) {
    return s_ring.bytes[count % kRingBuffers];
}

// Writes each handed-over buffer in turn, to the file of the subtitle it belongs to.
static void* WriteBuffers(void* /*unused*/) {
    BufferWrites file = {NULL, 0, 0, 0};
    pthread_mutex_lock(&s_ring.lock);
    for (;;) {
        while (s_ring.written == s_ring.filling) {
            pthread_cond_wait(&s_ring.changed, &s_ring.lock);
        }
        const unsigned long long next = s_ring.written;
        FILE* stream = s_ring.stream;
        const size_t length = s_ring.lengths[next % kRingBuffers];
        const bool first = next == s_ring.first;
        pthread_mutex_unlock(&s_ring.lock);

        if (first) {
            StartBufferWrites(&file, stream);
        }
        WriteSubtitleBuffer(&file, RingBuffer(next), length);

        pthread_mutex_lock(&s_ring.lock);
        s_ring.failure = file.failure;
        s_ring.written = next + 1;
        pthread_cond_broadcast(&s_ring.changed);
    }
    return NULL;
}

static void WaitForWritten(unsigned long long count) {
    while (s_ring.written < count) {
        pthread_cond_wait(&s_ring.changed, &s_ring.lock);
    }
}

static char* StartRing(FILE* stream) {
    pthread_mutex_lock(&s_ring.lock);
    WaitForWritten(s_ring.filling);  // a subtitle left unfinished is written to its own file
    s_ring.first = s_ring.filling;
    s_ring.stream = stream;
    s_ring.failure = 0;
    char* buffer = RingBuffer(s_ring.filling);
    pthread_mutex_unlock(&s_ring.lock);
    return buffer;
}

// Hands `bytes` over and returns the next buffer once the thread has written what it held.
static char* HandOver(char* /*bytes*/, size_t length) {
    pthread_mutex_lock(&s_ring.lock);
    s_ring.lengths[s_ring.filling % kRingBuffers] = length;
    ++s_ring.filling;
    pthread_cond_broadcast(&s_ring.changed);
    WaitForWritten(s_ring.filling + 1 - kRingBuffers);
    char* next = RingBuffer(s_ring.filling);
    pthread_mutex_unlock(&s_ring.lock);
    return next;
}

static int FinishRing() {
    pthread_mutex_lock(&s_ring.lock);
    WaitForWritten(s_ring.filling);
    const int failure = s_ring.failure;
    pthread_mutex_unlock(&s_ring.lock);
    return failure;
}

static const SubtitleOutput kRingOutput = {StartRing, HandOver, FinishRing};

const SubtitleOutput* WriterThreadOutput(size_t bufferBytes) {
    static bool started = false;
    if (!started) {
        for (int i = 0; i < kRingBuffers; ++i) {
            if (s_ring.bytes[i] == NULL) {
                s_ring.bytes[i] = static_cast<char*>(malloc(bufferBytes));
            }
            if (s_ring.bytes[i] == NULL) {
                return NULL;
            }
        }
        pthread_t thread;
        if (pthread_create(&thread, NULL, WriteBuffers, NULL) != 0) {
            return NULL;
        }
        pthread_detach(thread);
        started = true;
    }
    return &kRingOutput;
}
