// Text-mode reading, done here over binary reads since not every C library has a text
// mode: CR LF reads as LF, any other CR is kept, Ctrl-Z ends the file, and a UTF-8
// byte-order mark at the very start is skipped.
#include "text_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {
constexpr int END = -1;
constexpr unsigned char CTRL_Z = 0x1A;
constexpr unsigned char BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};
} // namespace

struct Stream {
    std::unique_ptr<ByteSource> source;
    unsigned char buffer[4096];
    std::size_t length = 0;   // bytes in `buffer`
    std::size_t position = 0; // next byte to hand out
    bool ended = false;       // the source is exhausted, or a Ctrl-Z was read
    bool failed = false;      // a read error: every later line read fails

    // Reads from the source into `buffer` at `at`, noting the end or a read error. Returns
    // how many bytes came.
    std::size_t readInto(std::size_t at)
    {
        const long count = source->read(buffer + at, sizeof buffer - at);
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

    int peekByte() { return fill() ? buffer[position] : END; }

    int nextByte() { return fill() ? buffer[position++] : END; }

    // The next character in text mode, or END.
    int nextChar()
    {
        const int c = nextByte();
        if (c == CTRL_Z) {
            ended = true;
            length = position = 0;
            return END;
        }
        if (c == '\r' && peekByte() == '\n') {
            return nextByte();
        }
        return c;
    }

    // Drops a byte-order mark at the start. Short reads (from a pipe, say) may bring the
    // first bytes one at a time, so read until there are enough to tell.
    void skipByteOrderMark()
    {
        while (length < sizeof BYTE_ORDER_MARK && !ended && !failed) {
            length += readInto(length);
        }
        if (length >= sizeof BYTE_ORDER_MARK &&
            std::memcmp(buffer, BYTE_ORDER_MARK, sizeof BYTE_ORDER_MARK) == 0) {
            position = sizeof BYTE_ORDER_MARK;
        }
    }
};

namespace {
// Streams stay open until they are closed or the program ends, which releases what is left,
// as the end of a task did on Windows: a run that fails after the open never closes it.
std::vector<std::unique_ptr<Stream>> openStreams;
} // namespace

Stream* openStream(std::unique_ptr<ByteSource> source)
{
    auto stream = std::make_unique<Stream>();
    stream->source = std::move(source);
    stream->skipByteOrderMark();
    openStreams.push_back(std::move(stream));
    return openStreams.back().get();
}

char* fgets(char* buffer, int size, Stream* stream)
{
    int count = 0;
    while (count < size - 1) {
        const int c = stream->nextChar();
        if (c == END) {
            break;
        }
        buffer[count++] = static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    // As in C, a read error fails the read even when some characters came before it.
    if (count == 0 || stream->failed) {
        return nullptr;
    }
    buffer[count] = '\0';
    return buffer;
}

void fclose(Stream* stream)
{
    openStreams.erase(std::find_if(openStreams.begin(), openStreams.end(),
                                   [stream](const auto& open) { return open.get() == stream; }));
}

namespace {

class MemorySource : public ByteSource {
  public:
    MemorySource(const void* data, std::size_t size)
        : bytes_(static_cast<const unsigned char*>(data),
                 static_cast<const unsigned char*>(data) + size)
    {}

    long read(unsigned char* buffer, std::size_t size) override
    {
        const std::size_t count = std::min(size, bytes_.size() - offset_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_), count, buffer);
        offset_ += count;
        return static_cast<long>(count);
    }

  private:
    std::vector<unsigned char> bytes_;
    std::size_t offset_ = 0;
};

} // namespace

Stream* openMemoryStream(const void* data, std::size_t size)
{
    return openStream(std::make_unique<MemorySource>(data, size));
}

} // namespace platform
