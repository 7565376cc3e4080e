// Text-mode reading, done here over binary reads since not every C library has a text
// mode: CR LF reads as LF, any other CR is kept, Ctrl-Z ends the file, and a UTF-8
// byte-order mark at the very start is skipped. A line is read in one loop: copy the plain
// bytes up to the next LF, CR or Ctrl-Z within the room left (copyPlainRun), then handle that
// one byte.
#include "text_stream.h"
#include "plain_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

struct Stream {
    // Allocated through the C library, as sources are (ByteSource). The block is placed on
    // the buffer's boundary, with the pointer that was allocated kept just before it.
    static void* operator new(std::size_t size, std::align_val_t boundary,
                              const std::nothrow_t&) noexcept
    {
        const auto alignment = static_cast<std::uintptr_t>(boundary);
        void* allocated = std::malloc(size + sizeof(void*) + alignment);
        if (allocated == nullptr) {
            return nullptr;
        }
        const std::uintptr_t start =
            (reinterpret_cast<std::uintptr_t>(allocated) + sizeof(void*) + alignment - 1) &
            ~(alignment - 1);
        reinterpret_cast<void**>(start)[-1] = allocated;
        return reinterpret_cast<void*>(start);
    }
    static void operator delete(void* block, std::align_val_t) noexcept
    {
        std::free(static_cast<void**>(block)[-1]);
    }

    std::unique_ptr<Stream> next; // the stream opened before this one and still open
    static constexpr std::size_t CAPACITY = 64 * 1024;
    // The bytes read. The buffer starts on a page boundary, as the file's cached pages do, so
    // that a read copies whole pages, which reads a long file measurably faster than a buffer
    // allocated plainly. It is not cleared: only bytes that were read are looked at.
    alignas(4096) unsigned char buffer[CAPACITY];
    std::unique_ptr<ByteSource> source;
    std::size_t length = 0;   // bytes in `buffer`
    std::size_t position = 0; // next byte to hand out
    bool ended = false;       // the source is exhausted, or a Ctrl-Z was read
    bool failed = false;      // a read error: every later line read fails

    // Reads from the source into `buffer` at `at`, noting the end or a read error. Returns
    // how many bytes came.
    std::size_t readInto(std::size_t at)
    {
        const long count = source->read(buffer + at, CAPACITY - at);
        if (count < 0) {
            failed = true;
        } else if (count == 0) {
            ended = true;
        }
        return count > 0 ? static_cast<std::size_t>(count) : 0;
    }

    // Reads more bytes once the buffer is used up; false when there are no more.
    bool fill()
    {
        if (position < length) {
            return true;
        }
        if (ended || failed) {
            return false;
        }
        position = 0;
        length = readInto(0);
        return length > 0;
    }

    // Drops a byte-order mark at the start. Short reads (from a pipe, say) may bring the
    // first bytes one at a time, so read on while what came so far could still be one.
    void skipByteOrderMark()
    {
        while (length < BYTE_ORDER_MARK.size() &&
               std::memcmp(buffer, BYTE_ORDER_MARK.data(), length) == 0 && !ended && !failed) {
            length += readInto(length);
        }
        if (length >= BYTE_ORDER_MARK.size() &&
            std::memcmp(buffer, BYTE_ORDER_MARK.data(), BYTE_ORDER_MARK.size()) == 0) {
            position = BYTE_ORDER_MARK.size();
        }
    }
};

namespace {
// Streams stay open until they are closed or the program ends, which releases what is left,
// as the end of a task does on Windows: a run that fails after the open never closes it. They
// are kept in a list through their own `next`, so that keeping one allocates nothing more.
std::unique_ptr<Stream> openStreams;
} // namespace

Stream* openStream(std::unique_ptr<ByteSource> source)
{
    // Without the memory for a stream the file is not opened, as with the C library's fopen;
    // the source is closed as it goes.
    std::unique_ptr<Stream> stream(new (std::nothrow) Stream);
    if (stream == nullptr) {
        return nullptr;
    }
    stream->source = std::move(source);
    stream->skipByteOrderMark();
    stream->next = std::move(openStreams);
    openStreams = std::move(stream);
    return openStreams.get();
}

Stream* fopen(const char* name, const char* mode)
{
    // Reading is all the program asks for: anything that could write or create a file is
    // refused.
    if (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "rt") != 0) {
        return nullptr;
    }
    // Without the memory for a source or a stream the file is not opened, as with the C
    // library's fopen.
    std::unique_ptr<ByteSource> source = openFileSource(name);
    return source == nullptr ? nullptr : openStream(std::move(source));
}

int readLine(char* line, int size, Stream* stream)
{
    int count = 0;
    while (count < size - 1 && stream->fill()) {
        const std::size_t position = stream->position;
        const std::size_t limit =
            std::min(stream->length - position, static_cast<std::size_t>(size - 1 - count));
        const std::size_t plain = copyPlainRun(line + count, stream->buffer + position, limit);
        count += static_cast<int>(plain);
        stream->position += plain;
        if (plain == limit) {
            continue; // the room is used up, or the bytes at hand: read more
        }
        const unsigned char byte = stream->buffer[stream->position++];
        if (byte == CTRL_Z) {
            stream->ended = true; // nothing after it is read
            stream->length = stream->position = 0;
            break;
        }
        if (byte == '\r' && !(stream->fill() && stream->buffer[stream->position] == '\n')) {
            line[count++] = '\r'; // a CR not before a LF is an ordinary character
            continue;
        }
        if (byte == '\r') {
            stream->position++; // CR LF reads as LF
        }
        line[count++] = '\n';
        break;
    }
    // As in C, a read error fails the read even when some characters came before it.
    if (count == 0 || stream->failed) {
        return -1;
    }
    line[count] = '\0';
    return count;
}

char* fgets(char* line, int size, Stream* stream)
{
    return readLine(line, size, stream) < 0 ? nullptr : line;
}

void fclose(Stream* stream)
{
    // A stream that is not open (null, or closed already) is left alone.
    for (std::unique_ptr<Stream>* link = &openStreams; *link != nullptr; link = &(*link)->next) {
        if (link->get() == stream) {
            const std::unique_ptr<Stream> closed = std::move(*link);
            *link = std::move(closed->next);
            return;
        }
    }
}

} // namespace platform
