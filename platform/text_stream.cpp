// Text-mode reading, done here over binary reads since not every C library has a text
// mode: CR LF reads as LF, any other CR is kept, Ctrl-Z ends the file, and a UTF-8
// byte-order mark at the very start is skipped. The bytes that need a look (LF, CR, Ctrl-Z)
// are marked a window of 64 bytes at a time (line_break): a short line is then found from
// the marks alone and copied whole, a long one is copied a window at a time as each window
// is checked, and any other is copied in runs between the marks.
#include "text_stream.h"
#include "line_break.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

namespace {

constexpr unsigned char BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};

// Copies `size` bytes and no more: in blocks, the last one overlapping those before it, and a
// run shorter than a block byte by byte. Inlined, this costs less than a call to memcpy for
// the length of a line.
void copyRun(char* to, const unsigned char* from, std::size_t size)
{
    if (size < 16) {
        for (std::size_t k = 0; k < size; k++) {
            to[k] = static_cast<char>(from[k]);
        }
        return;
    }
    std::size_t k = 0;
    for (; k + LINE_BREAK_WINDOW < size; k += LINE_BREAK_WINDOW) {
        copyWindow(to + k, from + k);
    }
    for (; k + 16 < size; k += 16) {
        std::memcpy(to + k, from + k, 16);
    }
    std::memcpy(to + size - 16, from + size - 16, 16);
}

} // namespace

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
    // The bytes one scan marks, for the lines after it too: a quote file's short lines come
    // several to a window.
    static constexpr std::size_t WINDOW = LINE_BREAK_WINDOW;
    // The bytes read, and a window to spare past them: a scan looks at whole blocks, and a
    // copy may take a whole window. It starts on a page boundary, as the file's cached pages
    // do: reads of a cached 8.7 MB file took 1.0 ms into such a buffer, and 1.6 ms into one
    // 8 bytes past a boundary.
    alignas(4096) unsigned char buffer[CAPACITY + WINDOW] = {};
    std::unique_ptr<ByteSource> source;
    std::size_t length = 0;   // bytes in `buffer`
    std::size_t position = 0; // next byte to hand out
    // The window last scanned, buffer[windowStart] up to buffer[windowEnd], and the bytes in
    // it that need a look (LF, CR, Ctrl-Z): bit k for buffer[windowStart + k], kept only for
    // those from `position` on. A `position` past the window needs a new scan.
    std::size_t windowStart = 0;
    std::size_t windowEnd = 0;
    std::uint64_t marks = 0;
    bool ended = false;  // the source is exhausted, or a Ctrl-Z was read
    bool failed = false; // a read error: every later line read fails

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
        forgetWindow();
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

    // Scans the window at `at`, which has bytes at hand.
    void scanWindow(std::size_t at)
    {
        const std::uint64_t found = lineBreakMask(buffer + at);
        const std::size_t available = length - at;
        windowStart = at;
        windowEnd = at + std::min(available, WINDOW);
        marks = available < WINDOW ? found & ((std::uint64_t{1} << available) - 1) : found;
    }

    // Scans on from the last window (or from `position`, where that is past it) until a
    // window marks a byte or the windows reach `limit`, which is no further than the bytes at
    // hand. Where each window lies does not wait for where a line ends.
    void scanTo(std::size_t limit)
    {
        if (position >= windowEnd) {
            if (position >= limit) {
                return;
            }
            scanWindow(position);
        }
        // Whole windows first, in a loop of their own; the fields are set once after it.
        std::size_t next = windowEnd;
        std::uint64_t found = marks;
        while (found == 0 && next < limit && length - next >= WINDOW) {
            found = lineBreakMask(buffer + next);
            next += WINDOW;
        }
        if (next != windowEnd) {
            windowStart = next - WINDOW;
            windowEnd = next;
            marks = found;
        }
        if (found == 0 && next < limit) {
            scanWindow(next); // the last bytes at hand, short of a whole window
        }
    }

    // Where the run of plain bytes at `position` ends: at the next byte that needs a look,
    // or at `limit` (no further than the bytes at hand) if that comes first.
    std::size_t plainRunEnd(std::size_t limit)
    {
        if (marks == 0) {
            scanTo(limit);
        }
        if (marks == 0) {
            return limit;
        }
        return std::min(windowStart + static_cast<std::size_t>(__builtin_ctzll(marks)), limit);
    }

    // Leaves no window scanned, for new bytes in the buffer or none.
    void forgetWindow() { windowStart = windowEnd = marks = 0; }

    // Reads the next line if the window marks its end, a plain LF or a CR LF (which reads as
    // a LF), and the line fits in `room`; its first `copied` bytes are in `line` already.
    // Returns the line's length with its LF, or 0 (reading nothing) for any other line. A
    // line of at most a window, where `room` has a window, is copied as a whole window: most
    // lines come this way, at a handful of instructions each. fgets takes only those
    // (`shortOnly`) and leaves the rest to readAnyLine.
    template <bool shortOnly> std::size_t readMarkedLine(char* line, int room, std::size_t copied)
    {
        // `line` may alias the stream's fields: read them before the copy.
        const std::uint64_t ahead = marks;
        const std::size_t start = position;
        if (ahead == 0) {
            return 0;
        }
        const auto first = static_cast<unsigned>(__builtin_ctzll(ahead));
        const std::size_t end = windowStart + first;
        std::uint64_t after = ahead & (ahead - 1);
        std::size_t next = end + 1;
        if (buffer[end] != '\n') {
            // A CR LF needs the LF marked in this window too: the mark just after the CR's.
            const bool lineFeedMarked = (after & (std::uint64_t{2} << first)) != 0;
            if (buffer[end] != '\r' || !lineFeedMarked || buffer[end + 1] != '\n') {
                return 0;
            }
            after &= after - 1;
            next = end + 2;
        }
        const std::size_t count = end + 1 - start;
        if (static_cast<int>(count) > room) {
            return 0;
        }
        if (count <= WINDOW && room >= static_cast<int>(WINDOW)) {
            copyWindow(line, buffer + start);
        } else if (shortOnly) {
            return 0;
        } else if (count >= WINDOW && count - copied <= WINDOW) {
            // The rest, as the window that ends with the line: what it takes again of the
            // bytes before `copied` is the same.
            copyWindow(line + count - WINDOW, buffer + start + count - WINDOW);
        } else {
            copyRun(line, buffer + start, count);
        }
        line[count - 1] = '\n';
        marks = after;
        position = next;
        return count;
    }

    // Reads the next line, which goes on past the window scanned last (that window has no
    // marks left), if it ends in a LF or CR LF (which reads as a LF) in the whole windows
    // after it, within `room`. A window that a quick check finds free of control bytes is
    // copied straight away, so that most of a long line is read once, not once for the scan
    // and again for the copy. Returns the line's length with its LF, or 0 (reading nothing)
    // for any other line.
    std::size_t readPastWindow(char* line, int room)
    {
        if (room < static_cast<int>(WINDOW)) {
            return 0;
        }
        // `line` may alias the stream's fields: read them before the copies.
        const std::size_t start = position;
        const std::size_t available = length;
        copyWindow(line, buffer + start); // the rest of the last window: no marks
        // Windows wholly within both the bytes at hand and the room, up to one that marks a
        // byte; a window with other control bytes only (a tab, say) is as clean as any. One
        // bound for both limits leaves a clean window one comparison besides its check: 6%
        // fewer instructions for a file of 253-character lines than a test of each.
        const std::size_t limit = std::min(available, start + static_cast<std::size_t>(room));
        std::size_t next = std::max(start, windowEnd);
        std::uint64_t found = 0;
        while (next + WINDOW <= limit) {
            const unsigned char* window = buffer + next;
            found = hasControlByte(window) ? lineBreakMask(window) : 0;
            if (found != 0) {
                break;
            }
            copyWindow(line + (next - start), window);
            next += WINDOW;
        }
        if (found == 0) {
            // The window at `next` goes past the room, where the line may still end, or
            // past the bytes at hand.
            if (available - next < WINDOW || (found = lineBreakMask(buffer + next)) == 0) {
                return 0;
            }
        }
        windowStart = next;
        windowEnd = next + WINDOW;
        marks = found;
        return readMarkedLine<false>(line, room, next - start);
    }

    // fgets for the lines the short path does not take. Kept out of line, so that the
    // registers it needs are saved only for the lines that come here, with all it calls
    // inlined into it (flatten): the scan of a window is a call otherwise.
    [[gnu::noinline, gnu::flatten]] char* readAnyLine(char* line, int size)
    {
        // A line that goes on past the window is read window by window; any other from the
        // window that marks its end, scanned on to (reading nothing for a line with no room).
        if (marks == 0 && size > 1 && fill()) {
            if (const std::size_t count = readPastWindow(line, size - 1)) {
                line[count] = '\0';
                return line;
            }
            scanTo(std::min(length, position + static_cast<std::size_t>(size)));
        }
        int count = static_cast<int>(readMarkedLine<false>(line, size - 1, 0));
        if (count == 0) {
            count = readLineInRuns(line, size - 1);
        }
        // As in C, a read error fails the read even when some characters came before it.
        if (count == 0 || failed) {
            return nullptr;
        }
        line[count] = '\0';
        return line;
    }

    // Reads at most `room` characters of a line into `line`, up to and including its line
    // feed, as runs of plain bytes copied up to the bytes that need a look. Returns how many
    // were read.
    int readLineInRuns(char* line, int room)
    {
        int count = 0;
        while (count < room && fill()) {
            const std::size_t limit =
                std::min(length, position + static_cast<std::size_t>(room - count));
            const std::size_t end = plainRunEnd(limit);
            copyRun(line + count, buffer + position, end - position);
            count += static_cast<int>(end - position);
            position = end;
            if (end == limit) {
                continue; // the line has no more room, or the buffer is used up
            }
            const unsigned char c = buffer[position++];
            marks &= marks - 1;
            if (c == CTRL_Z) {
                ended = true;
                length = position = 0;
                forgetWindow();
                break;
            }
            if (c == '\r' && !(fill() && buffer[position] == '\n')) {
                line[count++] = '\r'; // a CR not before a LF is an ordinary character
                continue;
            }
            if (c == '\r') {
                // CR LF reads as LF. The LF's mark, if scanned, goes with it: marks are kept
                // only from `position` on, and readMarkedLine relies on that.
                if (position < windowEnd) {
                    marks &= marks - 1;
                }
                position++;
            }
            line[count++] = '\n';
            break;
        }
        return count;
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

bool isReadMode(const char* mode)
{
    return std::strcmp(mode, "r") == 0 || std::strcmp(mode, "rt") == 0;
}

char* fgets(char* buffer, int size, Stream* stream)
{
    if (const std::size_t count = stream->readMarkedLine<true>(buffer, size - 1, 0)) {
        buffer[count] = '\0';
        return buffer;
    }
    return stream->readAnyLine(buffer, size);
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
