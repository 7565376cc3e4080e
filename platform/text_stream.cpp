// Text-mode reading, done here over binary reads since not every C library has a text
// mode: CR LF reads as LF, any other CR is kept, Ctrl-Z ends the file, and a UTF-8
// byte-order mark at the very start is skipped. Each line is found by scanning the buffer for
// the few bytes that need a look (line_break) and copying the runs between them whole.
#include "text_stream.h"
#include "line_break.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {
constexpr unsigned char BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};
} // namespace

struct Stream {
    std::unique_ptr<ByteSource> source;
    unsigned char buffer[64 * 1024];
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

    // Drops a byte-order mark at the start. Short reads (from a pipe, say) may bring the
    // first bytes one at a time, so read on while what came so far could still be one.
    void skipByteOrderMark()
    {
        while (length < sizeof BYTE_ORDER_MARK &&
               std::memcmp(buffer, BYTE_ORDER_MARK, length) == 0 && !ended && !failed) {
            length += readInto(length);
        }
        if (length >= sizeof BYTE_ORDER_MARK &&
            std::memcmp(buffer, BYTE_ORDER_MARK, sizeof BYTE_ORDER_MARK) == 0) {
            position = sizeof BYTE_ORDER_MARK;
        }
    }

    // Reads at most `room` characters of a line into `line`, up to and including its line
    // feed. Returns how many were read.
    int readLine(char* line, int room)
    {
        int count = 0;
        while (count < room && fill()) {
            // Copy the run of plain bytes that fits, up to the next byte that needs a look.
            const unsigned char* begin = buffer + position;
            const std::size_t fits =
                std::min(length - position, static_cast<std::size_t>(room - count));
            const unsigned char* stop = findLineBreak(begin, begin + fits);
            const std::size_t run = static_cast<std::size_t>(stop - begin);
            std::memcpy(line + count, begin, run);
            count += static_cast<int>(run);
            position += run;
            if (run == fits) {
                continue; // the buffer is used up, or the line has no more room
            }
            const unsigned char c = buffer[position++];
            if (c == CTRL_Z) {
                ended = true;
                length = position = 0;
                break;
            }
            if (c == '\r' && !(fill() && buffer[position] == '\n')) {
                line[count++] = '\r'; // a CR not before a LF is an ordinary character
                continue;
            }
            if (c == '\r') {
                position++; // CR LF reads as LF
            }
            line[count++] = '\n';
            break;
        }
        return count;
    }
};

namespace {
// Streams stay open until they are closed or the program ends, which releases what is left,
// as the end of a task does on Windows: a run that fails after the open never closes it.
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
    const int count = stream->readLine(buffer, size - 1);
    // As in C, a read error fails the read even when some characters came before it.
    if (count == 0 || stream->failed) {
        return nullptr;
    }
    buffer[count] = '\0';
    return buffer;
}

void fclose(Stream* stream)
{
    // A stream that is not open (null, or closed already) is left alone.
    const auto open =
        std::find_if(openStreams.begin(), openStreams.end(),
                     [stream](const auto& candidate) { return candidate.get() == stream; });
    if (open != openStreams.end()) {
        openStreams.erase(open);
    }
}

} // namespace platform
