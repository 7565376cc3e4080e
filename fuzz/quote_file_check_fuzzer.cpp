// Fuzzes qotd-check's reading of a quote file: whatever the bytes, what it reports must be
// what the program does. For the picks tried, the entries it counts show a quotation, and the
// picks beyond them the error it names; with no error reported, every pick shows a quotation;
// and the box that --all shows from an entry's lines alone is the box of the whole file.
#include "display_text.h"
#include "entry_box.h"
#include "memory_source.h"
#include "message_box.h"
#include "quote_file_check.h"
#include "require.h"
#include "test.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// The box that `show` shows: an error's text, or a quotation's caption on a line of its own
// and then its text.
template <typename Show> std::string boxShownBy(Show show)
{
    std::string box;
    platform::setMessageBoxBackend([&](const char* text, const char*, unsigned style) {
        box = style == platform::MB_ICONHAND ? text : std::string("Quote of the Day!\n") + text;
    });
    show();
    platform::setMessageBoxBackend(nullptr);
    return box;
}

// What the report says the program shows when it picks `entry`.
std::string expectedBox(const quotefile::Report& report, int entry)
{
    if (!report.hasFirstLine) {
        return "IO Error reading number of quotes!";
    }
    if (!report.countValid) {
        return "Invalid number of quotes!";
    }
    if (entry <= report.entriesRead) {
        return "Quote of the Day!";
    }
    // Picks beyond the entries come only with a count beyond them, where every line read
    // counts. Reading forwards, each fails at the first line missing: the author of a saying
    // left over, or else the next saying.
    return report.sayingAfterEntries ? "IO Error reading quotee!" : "IO Error reading quote!";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Handed out a few bytes at a time, as a pipe may.
    const quotefile::Report report =
        quotefile::checkQuoteFile(std::make_unique<MemorySource>(data, size, 1 + size % 7));
    REQUIRE(report.readError.empty());

    int line = 1;
    int column = 0;
    for (const quotefile::Diagnostic& d : report.diagnostics) {
        REQUIRE(d.line > line || (d.line == line && d.column >= column)); // in the file's order
        line = d.line;
        column = d.column;
        std::string shown(platform::displayTextSize(d.message.size()), '\0');
        platform::displayText(d.message.c_str(), shown.data(), shown.size());
        REQUIRE(shown.c_str() == d.message); // well-formed UTF-8 with nothing to escape
    }
    if (report.errors() == 0) {
        REQUIRE(report.hasFirstLine && report.countValid);
        REQUIRE(report.entriesRead >= report.count);
    }
    REQUIRE(report.entriesHeld <= report.entriesRead);

    // The first picks, the last, and one the input chooses.
    const int count = report.countValid ? report.count : 1;
    const int chosen = size > 1 ? 1 + (data[0] | data[1] << 8) % count : 1;
    for (int entry : {1, 2, 3, count - 1, count, chosen}) {
        if (entry < 1 || entry > count) {
            continue;
        }
        const unsigned seed = report.countValid ? quotefile::seedPicking(entry, count) : 0;
        platform::srand(seed);
        REQUIRE(!report.countValid || 1 + platform::rand() % count == entry);
        const std::string whole = boxShownBy([&] { quotefile::showBoxAt(bytes, seed); });
        REQUIRE(whole.substr(0, whole.find('\n')) == expectedBox(report, entry));
        // The entry's box from its two lines alone is the box of the whole file.
        REQUIRE(boxShownBy([&] { quotefile::showEntryBox(report, entry); }) == whole);
    }
    return 0;
}
