// Fuzzes qotd-import's reading of a fortune file as a round trip: whatever the bytes, every
// fortune is kept or left out, the quote file made of those kept has no error that qotd-check
// finds, and the box that qotd shows for each entry holds the saying and the author as
// imported. The one finding allowed is lines that read as pairing the wrong way round: a file
// whose sayings are all names and whose authors are all sentences reads so, as written.
#include "entry_box.h"
#include "fortune_import.h"
#include "memory_source.h"
#include "message_box.h"
#include "quote_file_check.h"
#include "require.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The text of the box that qotd shows when it picks `entry`; empty for an error box.
std::string boxOf(const quotefile::Report& report, int entry)
{
    std::string box;
    platform::setMessageBoxBackend([&](const char* text, const char*, unsigned style) {
        box = style == platform::MB_ICONHAND ? "" : text;
    });
    quotefile::showEntryBox(report, entry);
    platform::setMessageBoxBackend(nullptr);
    return box;
}

// `text` with "#" as the line break it shows as, and without the spaces that indent each line
// to centre it.
std::string asShown(const std::string& text)
{
    std::string shown;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && c == ' ') {
            continue;
        }
        shown += c == '#' ? '\n' : c;
        lineStart = c == '#' || c == '\n';
    }
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quotefile::ReadOptions options;
    options.decodeRot13 = size > 0 && (data[size - 1] & 1) != 0;
    options.keepHash = size > 0 && (data[size - 1] & 2) != 0;
    quotefile::Fortunes fortunes(1, true);
    MemorySource source(data, size, 1 + size % 13); // a few bytes at a time, as a pipe may
    const quotefile::FileFacts facts = quotefile::readFortuneFile(source, 0, options, fortunes);
    REQUIRE(facts.error.empty());
    const std::vector<quotefile::Kept>& kept = fortunes.keep();
    REQUIRE(kept.size() + fortunes.places().size() ==
            static_cast<std::size_t>(fortunes.readFrom(0)));
    if (kept.empty()) {
        return 0;
    }

    const std::string quotes = quotefile::quoteFileOf(kept);
    const quotefile::Report report =
        quotefile::checkQuoteFile(std::make_unique<MemorySource>(quotes.data(), quotes.size()));
    for (const quotefile::Diagnostic& d : report.diagnostics) {
        REQUIRE(!d.error || d.message.rfind("this line reads as", 0) == 0);
    }
    const int count = static_cast<int>(kept.size());
    REQUIRE(report.countValid && report.count == count && report.entriesRead == count);
    for (const int entry : {1, count, 1 + static_cast<int>(data[0]) % count}) {
        const quotefile::Kept& fortune = kept[static_cast<std::size_t>(entry - 1)];
        REQUIRE(asShown(boxOf(report, entry)) ==
                asShown(fortune.saying + "\n\n" + fortune.author + "\n"));
    }
    return 0;
}
