// A quote file read line by line through the program's own text-mode stream, as qotd reads
// it, with the bytes watched for what the stream does not tell.
#include "quote_file_reading.h"
#include "tool_io.h"

#include "platform.h"

#include <cstring>
#include <new>
#include <utility>

namespace quotefile {

namespace {

using platform::CTRL_Z;

constexpr int READ_SIZE = platform::LONGEST_READ + 1; // one read and its NUL: the line buffer
// The most reads qotd can make of a file: the count line, and the two lines of each of the
// most entries a count names. Nothing after them changes what it shows.
constexpr int MOST_READS = 1 + 2 * platform::LARGEST_COUNT;

// The bytes of a file as the stream takes them, watched for what the stream does not tell.
class WatchedSource : public platform::ByteSource {
  public:
    explicit WatchedSource(std::unique_ptr<platform::ByteSource> source)
        : source_(std::move(source))
    {}

    long read(unsigned char* buffer, std::size_t size) override
    {
        const long count = source_->read(buffer, size);
        if (count < 0 && seen.error.empty()) {
            seen.error = systemErrorText(); // now, before anything else can change it
        }
        long at = 0;
        if (!seen.ctrlZ && count > 0) {
            const void* found = std::memchr(buffer, CTRL_Z, static_cast<std::size_t>(count));
            if (found == nullptr) {
                return count;
            }
            seen.ctrlZ = true;
            at = static_cast<const unsigned char*>(found) - buffer + 1;
        }
        for (; at < count; at++) {
            seen.bytesAfterCtrlZ++;
            seen.textAfterCtrlZ = seen.textAfterCtrlZ ||
                                  std::strchr(" \t\r\n\x1A", buffer[at]) == nullptr ||
                                  buffer[at] == '\0';
        }
        return count;
    }

    // Reads the bytes that the stream leaves unread after a Ctrl-Z.
    void readRest()
    {
        unsigned char buffer[64 * 1024];
        while (read(buffer, sizeof buffer) > 0) {
        }
    }

    BeyondTheStream seen;

  private:
    std::unique_ptr<platform::ByteSource> source_;
};

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\n") == std::string::npos;
}

} // namespace

Reading readAsQotdDoes(std::unique_ptr<platform::ByteSource> source)
{
    auto watched = std::make_unique<WatchedSource>(std::move(source));
    WatchedSource& bytes = *watched;
    platform::Stream* stream = platform::openStream(std::move(watched));
    if (stream == nullptr) {
        throw std::bad_alloc();
    }
    Reading reading;
    char buffer[READ_SIZE];
    int line = 1;
    int column = 1;
    for (int count; (count = platform::readLine(buffer, READ_SIZE, stream)) >= 0;
         reading.allReads++) {
        const int read = reading.allReads;
        std::string text(buffer, static_cast<std::size_t>(count));
        const bool endsLine = text.back() == '\n';
        if (read > 0 && !isBlank(text)) {
            reading.lastWithText = read;
            reading.lastWithTextLine = line;
        }
        if (read < MOST_READS) {
            if (column == 1) {
                reading.lines.push_back({line, read});
            }
            if (read % 2 == 1) {
                reading.sayingLines.push_back(line);
            }
            reading.reads.push_back(std::move(text));
        }
        if (!reading.lines.empty() && reading.lines.back().number == line) {
            reading.lines.back().reads++;
            reading.lines.back().length += count - (endsLine ? 1 : 0);
        }
        if (endsLine) {
            line++;
            column = 1;
        } else {
            column += count;
        }
    }
    reading.endLine = line;
    reading.endColumn = column;
    bytes.readRest();
    reading.beyond = bytes.seen;
    platform::fclose(stream);
    return reading;
}

} // namespace quotefile
