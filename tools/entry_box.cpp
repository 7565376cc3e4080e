// The box that qotd shows for a pick of a quote file: the program's own getLine and
// MessageBox over the file's bytes in memory, seeded as the clock would seed it.
#include "entry_box.h"

#include "memory_source.h"
#include "platform.h"
#include "test.h"

namespace quotefile {

void showBoxAt(const std::string& bytes, unsigned seed)
{
    platform::srand(seed);
    platform::Stream* fp = openMemoryStream(bytes.data(), bytes.size());
    char line[TEXT_SIZE];
    if (getLine(fp, line) == 0) {
        platform::MessageBox(nullptr, line, "Quote of the Day!", platform::MB_OK);
    }
    platform::fclose(fp);
}

void showEntryBox(const Report& report, int entry)
{
    // The same bytes read the same: each line feed gets back a CR before it, which the reading
    // drops again, so that a CR that a read kept before its line feed stays.
    const auto asRead = [](const std::string& read) {
        return !read.empty() && read.back() == '\n' ? read.substr(0, read.size() - 1) + "\r\n"
                                                    : read;
    };
    if (!report.countValid) {
        // The count line alone makes the same error box, whatever the pick. A byte-order mark
        // before it is dropped, so that one that the line starts with stays its text.
        showBoxAt(report.hasFirstLine
                      ? std::string(platform::BYTE_ORDER_MARK) + asRead(report.reads[0])
                      : "",
                  0);
        return;
    }
    // A count of 1 picks entry 1 at any second. Read on from where the saying's read starts,
    // a split line's rest, which has no line feed, goes on into the author's read as it did.
    // A pick beyond the reads fails at the first read missing: the author of a saying left
    // over, or else a saying.
    const std::size_t reads = report.reads.size();
    std::size_t saying = 2 * static_cast<std::size_t>(entry) - 1;
    if (saying >= reads) {
        saying = (reads - 1) % 2 == 1 ? reads - 1 : reads;
    }
    std::string alone = "1\n";
    for (std::size_t read = saying; read < reads && read <= saying + 1; read++) {
        alone += asRead(report.reads[read]);
    }
    showBoxAt(alone, 0);
}

unsigned seedPicking(int entry, int count)
{
    for (unsigned seed = 0; seed < SEEDS; seed++) {
        platform::srand(seed);
        if (1 + platform::rand() % count == entry) {
            return seed;
        }
    }
    return 0; // not reached: the first values of the seeds take every value from 0 to 32767
}

} // namespace quotefile
