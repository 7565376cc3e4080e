// Fuzzes the quote reader and the layout: the input is the quote file, read through the
// real text-mode stream from memory, with a box that checks instead of showing. Whatever
// the bytes, exactly one box must come of a run, and its text must be safe to show. The
// stream's lines must also be those of a byte-at-a-time model of text mode, whatever the
// sizes of the reads and of the lines asked for.
#include "display_text.h"
#include "memory_source.h"
#include "message_box.h"
#include "require.h"
#include "test.h"
#include "text_stream.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The length of the well-formed UTF-8 sequence at `s`, or 0; written out here from the
// Unicode Standard's table rather than taken from the decoder under test.
std::size_t sequenceLength(const unsigned char* s, std::size_t left)
{
    const auto in = [](unsigned char byte, int low, int high) {
        return byte >= low && byte <= high;
    };
    if (s[0] < 0x80) {
        return 1;
    }
    if (left >= 2 && in(s[0], 0xC2, 0xDF) && in(s[1], 0x80, 0xBF)) {
        return 2;
    }
    if (left >= 3 && in(s[2], 0x80, 0xBF) &&
        ((s[0] == 0xE0 && in(s[1], 0xA0, 0xBF)) || (in(s[0], 0xE1, 0xEC) && in(s[1], 0x80, 0xBF)) ||
         (s[0] == 0xED && in(s[1], 0x80, 0x9F)) ||
         (in(s[0], 0xEE, 0xEF) && in(s[1], 0x80, 0xBF)))) {
        return 3;
    }
    if (left >= 4 && in(s[2], 0x80, 0xBF) && in(s[3], 0x80, 0xBF) &&
        ((s[0] == 0xF0 && in(s[1], 0x90, 0xBF)) || (in(s[0], 0xF1, 0xF3) && in(s[1], 0x80, 0xBF)) ||
         (s[0] == 0xF4 && in(s[1], 0x80, 0x8F)))) {
        return 4;
    }
    return 0;
}

// What a box shows is well-formed UTF-8 without control characters but LF and tab.
void requireSafeToShow(const char* text)
{
    std::string shown(platform::displayTextSize(std::strlen(text)), '\0');
    platform::displayText(text, shown.data(), shown.size());
    shown.resize(std::strlen(shown.c_str()));
    const auto* s = reinterpret_cast<const unsigned char*>(shown.data());
    for (std::size_t at = 0; at < shown.size();) {
        const std::size_t length = sequenceLength(s + at, shown.size() - at);
        REQUIRE(length > 0);
        REQUIRE(s[at] >= 0x20 || s[at] == '\n' || s[at] == '\t');
        REQUIRE(s[at] != 0x7F);
        REQUIRE(!(s[at] == 0xC2 && s[at + 1] < 0xA0)); // U+0080 to U+009F
        at += length;
    }
}

// The longest line the fuzzer asks for, with its NUL.
constexpr int LONGEST_READ = 601;

// The text-mode rules, one byte at a time: the next line that a read of at most `size` - 1
// characters takes from `bytes` at `at`, into `line`. False when the read fails.
bool nextModelLine(const std::string& bytes, std::size_t& at, int size, std::string& line)
{
    line.clear();
    while (static_cast<int>(line.size()) < size - 1 && at < bytes.size() && bytes[at] != '\x1A') {
        char c = bytes[at++];
        if (c == '\r' && at < bytes.size() && bytes[at] == '\n') {
            c = bytes[at++]; // CR LF reads as LF
        }
        line += c;
        if (c == '\n') {
            break;
        }
    }
    return !line.empty();
}

// Requires the stream, from a source that hands out `chunk` bytes a read, to give the lines of
// the model for reads of at most `size` - 1 characters, line by line (as C strings, up to a
// NUL), up to the first read that fails.
void requireModelLines(const std::string& bytes, int size, std::size_t chunk)
{
    platform::Stream* stream =
        platform::openStream(std::make_unique<MemorySource>(bytes.data(), bytes.size(), chunk));
    std::size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; // a byte-order mark
    std::string expected;
    char line[LONGEST_READ];
    for (;;) {
        const bool modelRead = nextModelLine(bytes, at, size, expected);
        const bool streamRead = platform::fgets(line, size, stream) != nullptr;
        REQUIRE(streamRead == modelRead);
        if (!modelRead) {
            break;
        }
        REQUIRE(std::strcmp(line, expected.c_str()) == 0);
    }
    platform::fclose(stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int errorBoxes = 0;
    int quoteBoxes = 0;
    platform::setMessageBoxBackend([&](const char* text, const char* caption, unsigned style) {
        requireSafeToShow(text);
        if (style == platform::MB_ICONHAND) {
            REQUIRE(std::strcmp(caption, "Error!") == 0);
            errorBoxes++;
        } else {
            REQUIRE(style == platform::MB_OK);
            REQUIRE(std::strcmp(caption, "Quote of the Day!") == 0);
            quoteBoxes++;
        }
    });

    // The size seeds the generator, so that the corpus reaches different picks.
    platform::srand(static_cast<unsigned>(size));
    platform::Stream* fp = openMemoryStream(data, size);
    char line[TEXT_SIZE];
    const int result = getLine(fp, line);
    if (result == 0) {
        REQUIRE(errorBoxes == 0);
        REQUIRE(std::strlen(line) < TEXT_SIZE);
        platform::MessageBox(nullptr, line, "Quote of the Day!", platform::MB_OK);
        REQUIRE(quoteBoxes == 1);
    } else {
        REQUIRE(result == 1);
        REQUIRE(errorBoxes == 1);
        REQUIRE(quoteBoxes == 0);
    }
    platform::fclose(fp);

    // Any bytes at all, not only laid-out ones, decode to text that is safe to show.
    const std::string raw(reinterpret_cast<const char*>(data), size);
    // Reads of 1 byte to more than the stream's buffer holds, and lines of 1 to 599
    // characters, so that lines run across refills of the buffer at every offset.
    static constexpr std::size_t CHUNKS[] = {1, 2, 3, 7, 15, 16, 17, 31, 64, 255, 4096, 70000};
    const std::size_t chunk = size > 0 ? CHUNKS[data[0] % std::size(CHUNKS)] : 1;
    const int lineSize = size > 2 ? 2 + (data[1] | data[2] << 8) % (LONGEST_READ - 2) : 2;
    requireModelLines(raw, LINE_SIZE, chunk);
    requireModelLines(raw, lineSize, chunk);
    requireSafeToShow(raw.c_str());
    platform::setMessageBoxBackend(nullptr);
    return 0;
}
