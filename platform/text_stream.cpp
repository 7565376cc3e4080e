// Text-mode reading, done here over binary reads since not every C library has a text
// mode: CR LF reads as LF, any other CR is kept, Ctrl-Z ends the file, and a UTF-8
// byte-order mark at the very start is skipped. Each line is copied out of the buffer in runs
// up to the few bytes that need a look, found sixteen at a time (line_break).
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
    static constexpr std::size_t CAPACITY = 64 * 1024;
    std::unique_ptr<ByteSource> source;
    // The bytes read, and a block to spare past them: a scan looks at whole blocks, and the
    // fast path in readLine copies one whole.
    unsigned char buffer[CAPACITY + LINE_BREAK_BLOCK] = {};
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
        while (length < sizeof BYTE_ORDER_MARK &&
               std::memcmp(buffer, BYTE_ORDER_MARK, length) == 0 && !ended && !failed) {
            length += readInto(length);
        }
        if (length >= sizeof BYTE_ORDER_MARK &&
            std::memcmp(buffer, BYTE_ORDER_MARK, sizeof BYTE_ORDER_MARK) == 0) {
            position = sizeof BYTE_ORDER_MARK;
        }
    }

    // The length of the run of plain bytes at `position`: up to the next LF, CR or Ctrl-Z,
    // at most `limit`. Looks at whole blocks, so it may read past the run (see `buffer`).
    std::size_t plainRun(std::size_t limit) const
    {
        for (std::size_t run = 0; run < limit; run += LINE_BREAK_BLOCK) {
            if (const unsigned mask = lineBreakMask(buffer + position + run)) {
                return std::min(run + static_cast<std::size_t>(__builtin_ctz(mask)), limit);
            }
        }
        return limit;
    }

    // Reads at most `room` characters of a line into `line`, up to and including its line
    // feed. Returns how many were read.
    int readLine(char* line, int room)
    {
        // Most lines are short: one block holds the whole line and its plain LF, and all of
        // the block fits. Copied whole, such a line costs a handful of instructions.
        if (room >= static_cast<int>(LINE_BREAK_BLOCK) && length - position >= LINE_BREAK_BLOCK) {
            const std::size_t run = plainRun(LINE_BREAK_BLOCK);
            if (run < LINE_BREAK_BLOCK && buffer[position + run] == '\n') {
                std::memcpy(line, buffer + position, LINE_BREAK_BLOCK);
                position += run + 1;
                return static_cast<int>(run) + 1;
            }
        }
        return readLineInRuns(line, room);
    }

    // readLine for any line: runs of plain bytes copied up to the bytes that need a look.
    int readLineInRuns(char* line, int room)
    {
        int count = 0;
        while (count < room && fill()) {
            const std::size_t fits =
                std::min(length - position, static_cast<std::size_t>(room - count));
            const std::size_t run = plainRun(fits);
            std::memcpy(line + count, buffer + position, run);
            count += static_cast<int>(run);
            position += run;
            if (run == fits) {
                continue; // the line has no more room, or the buffer is used up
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

bool isReadMode(const char* mode)
{
    return std::strcmp(mode, "r") == 0 || std::strcmp(mode, "rt") == 0;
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
