// The words of qotd-check's findings: each message made from what the checker found, so that
// the judging reads as its rules and the texts are read in one place.
#pragma once

#include <string>
#include <vector>

namespace quotefile::words {

// --- The file as a whole
std::string fileIsEmpty();
std::string fileBeginsWithCtrlZ();
std::string fileIsUtf16();
/// Text after a Ctrl-Z, `bytes` of it, which qotd never reads.
std::string textAfterCtrlZ(long long bytes);

// --- The count
/// How to mend a count, to the entries `held` (0 when they cannot be told): a sentence that
/// follows the error it mends, from "; ".
std::string countAdvice(int held, int largestCount);
std::string countIsNotANumber(const std::string& advice);
std::string countIsOutOfRange(const std::string& number, int largestCount,
                              const std::string& advice);
std::string textAfterTheCount(int count, const std::string& rest);
/// A count beyond the entries read: the picks past them fail, on `failing` of the clock's
/// `seeds` seconds.
std::string countBeyondTheEntries(int count, int read, bool sayingLeftOver, int failing, int seeds,
                                  const std::string& advice);
std::string countBelowTheEntries(int count, int held, const std::string& advice);

// --- A line
std::string emptyLineForASaying(int entry);
std::string lineStartsWithHash();
std::string lineEndsWithHash();
std::string lineTooLong(long long length, long long reads, int longestWholeLine);
std::string nulByte();
std::string tab();
std::string crNotBeforeLf();
std::string controlCharacters(const std::vector<std::string>& codes);
std::string unassignedByte(unsigned byte);
/// What follows a message about a kind of character found `times` on a line, or in the part
/// of it that qotd reads.
std::string timesOnTheLine(int times, bool partRead);
std::string noAuthor(int entry, int more);

// --- Lines out of place
std::string numberAlone();
std::string authorMissingAtTheEnd(int entry);
std::string splitQuotation(int firstLine, int secondLine, int entry);
std::string sayingWhereAnAuthorShouldBe(int entry);
std::string authorWhereASayingShouldBe(int entry);
/// Lines that pair the wrong way round from the line at an author's place (or a saying's) of
/// `entry` on, in a file whose lines pair evenly.
std::string pairedTheWrongWayRound(bool authorsPlace, int entry);

// --- Figures
/// 65536 as "65,536".
std::string grouped(long long n);
/// "45", "45 and 46" or "45 to 50".
std::string span(int first, int last);
/// `text` as a box would show it, in quotation marks.
std::string quoted(const std::string& text);
/// The share of `starts` of the `seeds`, as "2.2%" or "under 0.1%".
std::string share(int starts, int seeds);

} // namespace quotefile::words
