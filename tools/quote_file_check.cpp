// What qotd makes of a quote file, judged from its reading: its count read with the program's
// own conversion, its picks made with the program's own generator, and its lines judged by the
// rules that tell a saying from a name.
#include "quote_file_check.h"
#include "line_rules.h"
#include "quote_file_reading.h"
#include "quote_file_words.h"

#include "display_text.h"
#include "platform.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace quotefile {

namespace {

using platform::LARGEST_COUNT;

// How many more lines must fit the roles one place on than their own before the lines are
// taken to pair the wrong way round.
constexpr int MIN_PAIRING_EVIDENCE = 4;
// Two lines whose second goes on with the sentence of the first ("Wer rastet," / "der
// rostet.") weigh as this many lines that fit their roles, in telling where a line too many
// is: a quotation split in two reads so, a quotation and the next one rarely do.
constexpr int SPLIT_HALVES_WEIGHT = 1;

// The text of a read as a box gets it: up to a NUL byte, without the line feed.
std::string shownPart(const std::string& text)
{
    std::string shown(text.c_str());
    if (!shown.empty() && shown.back() == '\n') {
        shown.pop_back();
    }
    return shown;
}

// The count line as qotd reads it: where its number is, and what follows it.
struct CountLine {
    std::string number; // as written: the sign and the digits
    int column = 0;     // of the number, or 0 when there are no digits
    std::string rest;   // what follows the number on the line, trimmed
    int restColumn = 0;
};

CountLine readCountLine(const std::string& line)
{
    // The C library's white space, as the count's conversion skips it.
    CountLine count;
    const std::string text(line.c_str());
    std::size_t at = text.find_first_not_of(platform::WHITE_SPACE);
    if (at == std::string::npos) {
        return count;
    }
    const std::size_t start = at;
    if (text[at] == '+' || text[at] == '-') {
        at++;
    }
    const std::size_t digits = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        at++;
    }
    if (at == digits) {
        return count;
    }
    count.number = text.substr(start, at - start);
    count.column = static_cast<int>(start) + 1;
    const std::size_t restStart = text.find_first_not_of(" \t", at);
    const std::size_t restEnd = text.find_last_not_of(" \t\n");
    if (restStart != std::string::npos && restEnd != std::string::npos && restEnd >= restStart) {
        count.rest = text.substr(restStart, restEnd - restStart + 1);
        count.restColumn = static_cast<int>(restStart) + 1;
    }
    return count;
}

// What a line of an entry looks like on its own: a saying (a sentence, or a long line) or an
// author (a few words, no sentence's end), or either.
enum class Role { SAYING, AUTHOR, EITHER };

Role lineRole(const std::string& line)
{
    if (looksLikeSaying(line)) {
        return Role::SAYING;
    }
    return looksLikeName(line) ? Role::AUTHOR : Role::EITHER;
}

// A line of an entry and how it reads.
struct LineRole {
    int read;
    int line; // of the file
    Role role;
};

// Judges what qotd makes of a file from its reading.
class Checker {
  public:
    explicit Checker(Reading reading) : reading_(std::move(reading)) {}

    Report check()
    {
        report_.readError = reading_.beyond.error;
        report_.hasFirstLine = reading_.allReads > 0;
        if (!report_.readError.empty()) {
            return report_;
        }
        if (!report_.hasFirstLine) {
            reportNoFirstLine();
        } else {
            readCount();
            countEntries();
            if (isUtf16(reading_.reads[0])) {
                // Every line would be full of NUL bytes: the encoding is the one thing to mend.
                add(1, 0, true, words::fileIsUtf16());
                reportCount();
            } else {
                for (const Line& line : reading_.lines) {
                    if (line.firstRead <= linesThatMatter_) {
                        checkLine(line);
                    }
                }
                reportCount();
                reportEntries();
                reportOddLines();
                reportPairing();
                reportCtrlZ();
                reportNoAuthors();
            }
        }
        std::stable_sort(report_.diagnostics.begin(), report_.diagnostics.end(),
                         [](const Diagnostic& a, const Diagnostic& b) {
                             return a.line != b.line ? a.line < b.line : a.column < b.column;
                         });
        report_.countThatFits = countThatFits();
        report_.countNumber = countLine_.number;
        report_.countColumn = countLine_.column;
        report_.sayingLines = std::move(reading_.sayingLines);
        report_.reads = std::move(reading_.reads);
        return std::move(report_);
    }

  private:
    void add(int line, int column, bool error, std::string message)
    {
        report_.diagnostics.push_back({line, column, error, std::move(message)});
    }

    // An error about the count alone, which a count of the entries held mends.
    void addCountError(int column, std::string message)
    {
        report_.diagnostics.push_back({1, column, true, std::move(message), true});
    }

    void readCount()
    {
        const std::string& countRead = reading_.reads[0];
        countLine_ = readCountLine(countRead);
        report_.count = platform::atoi(countRead.c_str());
        report_.countValid = report_.count >= 1 && report_.count <= LARGEST_COUNT;
    }

    // How many entries the lines read make, and which lines qotd may ever read.
    void countEntries()
    {
        const int lines = reading_.allReads - 1; // the entries' lines
        report_.entriesRead = lines / 2;
        sayingReadLast_ = lines % 2 == 1;
        // Blank lines at the end count only where the count has qotd read them.
        linesThatMatter_ = reading_.lastWithText;
        if (report_.countValid) {
            linesThatMatter_ = std::max(linesThatMatter_, std::min(lines, 2 * report_.count));
        }
        report_.entriesHeld = linesThatMatter_ / 2;
        report_.sayingAfterEntries = linesThatMatter_ % 2 == 1;
    }

    // The reads of `line` that qotd can make: all of them, unless it runs past the last.
    std::pair<int, int> readsOf(const Line& line) const
    {
        const long long end =
            std::min<long long>(static_cast<long long>(line.firstRead) + line.reads,
                                static_cast<long long>(reading_.reads.size()));
        return {line.firstRead, static_cast<int>(end)};
    }

    // One line of the file: whether qotd reads it in parts, and what a box shows of it.
    void checkLine(const Line& line)
    {
        if (line.reads > 1) {
            reportSplitLine(line);
        }
        checkCharacters(line);
        const int read = line.firstRead;
        if (line.reads > 1 || read == 0) {
            return;
        }
        const std::string text = shownPart(reading_.reads[static_cast<std::size_t>(read)]);
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos && read % 2 == 1) {
            add(line.number, 0, true, words::emptyLineForASaying((read + 1) / 2));
            blankSaying_ = true;
            return;
        }
        lineRoles_.push_back({read, line.number, lineRole(text)});
        if (first == std::string::npos) {
            noAuthor_.push_back({line.number, read});
            return;
        }
        const std::size_t last = text.find_last_not_of(" \t");
        if (text[first] == '#') {
            add(line.number, static_cast<int>(first) + 1, false, words::lineStartsWithHash());
        }
        if (text[last] == '#' && last != first) {
            add(line.number, static_cast<int>(last) + 1, false, words::lineEndsWithHash());
        }
    }

    void reportSplitLine(const Line& line)
    {
        add(line.number, 0, true, words::lineTooLong(line.length, line.reads, LONGEST_WHOLE_LINE));
        anySplit_ = true;
    }

    // The characters a box cannot show as written, and tabs, which it shows off centre: each
    // kind once a line, at its first.
    void checkCharacters(const Line& line)
    {
        struct Kind {
            int column = 0;
            int times = 0;
            std::string message;
            bool error = true;
        };
        Kind nul, cr, control, unassigned, tab;
        tab.error = false;
        std::vector<std::string> controlCodes; // as U+0007, in the order they come
        const auto note = [](Kind& kind, int column, const std::string& message) {
            if (kind.times++ == 0) {
                kind.column = column;
                kind.message = message;
            }
        };
        const auto [firstRead, endRead] = readsOf(line);
        int partColumn = 1;
        for (int read = firstRead; read < endRead; read++) {
            const std::string& part = reading_.reads[static_cast<std::size_t>(read)];
            const int partStart = partColumn;
            partColumn += static_cast<int>(part.size());
            if (read == 0) {
                continue; // the count line is read for its number alone
            }
            const char* text = part.c_str();
            for (std::size_t at = 0; at < part.size();) {
                const int column = partStart + static_cast<int>(at);
                if (text[at] == '\0') {
                    note(nul, column, words::nulByte());
                    break;
                }
                if (text[at] == '\t') {
                    note(tab, column, words::tab());
                    at++;
                    continue;
                }
                if (text[at] == '\r') {
                    note(cr, column, words::crNotBeforeLf());
                    at++;
                    continue;
                }
                const platform::ShownCharacter character = platform::shownCharacter(text + at);
                if (character.replaced && character.utf8) {
                    char code[16];
                    std::snprintf(code, sizeof code, "U+%04X",
                                  static_cast<unsigned>(character.read));
                    note(control, column, "");
                    if (std::find(controlCodes.begin(), controlCodes.end(), code) ==
                        controlCodes.end()) {
                        controlCodes.push_back(code);
                    }
                } else if (character.replaced) {
                    note(unassigned, column,
                         words::unassignedByte(static_cast<unsigned>(character.read)));
                }
                at += static_cast<std::size_t>(character.length);
            }
        }
        // Every control character of the line by its code, each once.
        if (!controlCodes.empty()) {
            control.message = words::controlCharacters(controlCodes);
        }
        // Of a line longer than all the reads qotd makes, only what those reads take counts.
        const bool partRead = endRead - firstRead < line.reads;
        for (const Kind* kind : {&nul, &cr, &control, &unassigned, &tab}) {
            if (kind->times > 0) {
                add(line.number, kind->column, kind->error,
                    kind->message + words::timesOnTheLine(kind->times, partRead));
            }
        }
    }

    void reportNoFirstLine()
    {
        // Any other first byte would have made a first line.
        if (reading_.beyond.ctrlZ) {
            add(1, 1, true, words::fileBeginsWithCtrlZ());
        } else {
            add(1, 0, true, words::fileIsEmpty());
        }
    }

    // Entries without an author: one warning at the first, since a file of anonymous sayings
    // is made so on purpose.
    void reportNoAuthors()
    {
        if (noAuthor_.empty()) {
            return;
        }
        const int more = static_cast<int>(noAuthor_.size()) - 1;
        add(noAuthor_.front().first, 0, false, words::noAuthor(noAuthor_.front().second / 2, more));
    }

    // The count that the file's entries make, when it can be told: a split line, a blank
    // line where a saying should be, or a saying left without its author needs mending first.
    int countThatFits() const
    {
        const int held = report_.entriesHeld;
        const bool told = held >= 1 && !anySplit_ && !blankSaying_ && !report_.sayingAfterEntries;
        return told ? held : 0;
    }

    std::string countAdvice() const { return words::countAdvice(countThatFits(), LARGEST_COUNT); }

    void reportCount()
    {
        if (countLine_.column == 0) {
            addCountError(1, words::countIsNotANumber(countAdvice()));
            return;
        }
        if (!report_.countValid) {
            addCountError(countLine_.column, words::countIsOutOfRange(
                                                 countLine_.number, LARGEST_COUNT, countAdvice()));
            return;
        }
        if (!countLine_.rest.empty()) {
            add(1, countLine_.restColumn, false,
                words::textAfterTheCount(report_.count, countLine_.rest));
        }
    }

    void reportEntries()
    {
        if (!report_.countValid) {
            return;
        }
        const int count = report_.count;
        const int read = report_.entriesRead;
        if (count > read) {
            addCountError(0, words::countBeyondTheEntries(count, read, sayingReadLast_,
                                                          failingStarts(), SEEDS, countAdvice()));
        } else if (report_.entriesHeld > count) {
            addCountError(0,
                          words::countBelowTheEntries(count, report_.entriesHeld, countAdvice()));
        }
    }

    // How well a line's look fits the role its place gives it: 1 when it reads as that role, -1
    // when it reads as the other, 0 when it could be either. In a file whose authors read as
    // sayings and sayings as names (mottos credited with descriptions), the roles are its own.
    int fitsItsPlace(const LineRole& line) const
    {
        if (line.role == Role::EITHER) {
            return 0;
        }
        const bool sayingsPlace = (line.read % 2 == 1) != namesReadAsSayings_;
        return (line.role == Role::SAYING) == sayingsPlace ? 1 : -1;
    }

    // Whether the file is written with its roles the other way round: at least
    // MIN_PAIRING_EVIDENCE more of its lines, and three quarters of those that tell, fit the
    // other role than their own. A slip moves only the lines after it.
    bool readsTheOtherWayRound() const
    {
        int own = 0;
        int other = 0;
        for (const LineRole& line : lineRoles_) {
            const int fit = fitsItsPlace(line);
            own += fit > 0 ? 1 : 0;
            other += fit < 0 ? 1 : 0;
        }
        return other - own >= MIN_PAIRING_EVIDENCE && 4 * other >= 3 * (own + other);
    }

    // An odd number of entry lines: a line too many or too few somewhere, which qotd reads as
    // every line after it one place on. The error names the likeliest place even on thin
    // evidence: a number alone (a second file's count), else the place from which on the
    // lines fit their roles worst, where two halves that read as one sentence weigh as
    // SPLIT_HALVES_WEIGHT lines; of places alike, the end (where entries are added), else one
    // where an author should stand, else the last.
    void reportOddLines()
    {
        if (!linesAreOdd() || blankSaying_ || anySplit_) {
            return; // even, or a blank saying or a split line moved them, as reported
        }
        for (const LineRole& line : lineRoles_) {
            if (isANumberAlone(textOf(line.read))) {
                add(line.line, 0, true, words::numberAlone());
                return;
            }
        }
        // Read in the usual roles: a file whose roles are the other way round from its start
        // looks, by its lines alone, like one with a line too many near its start.
        namesReadAsSayings_ = false;
        // Each place's score: the lines before it fitting their own roles, and those from it on
        // the other's, as 2 x (fit before it) - (fit of all); the end of the file is the place
        // where no line is out of place, and the last saying lacks its author.
        int all = 0;
        for (const LineRole& line : lineRoles_) {
            all += fitsItsPlace(line);
        }
        std::size_t best = lineRoles_.size();
        int bestScore = 0;
        int before = all;
        for (std::size_t at = lineRoles_.size(); at-- > 0;) {
            before -= fitsItsPlace(lineRoles_[at]);
            const int score = 2 * before - all + (splitsAt(at) ? 2 * SPLIT_HALVES_WEIGHT : 0);
            // Of places alike, one where an author should stand: a missing author and a split
            // quotation are the slips people make most.
            const bool better = score > bestScore ||
                                (score == bestScore && isAuthorsPlace(at) && !isAuthorsPlace(best));
            if (best == lineRoles_.size() || better) {
                bestScore = score;
                best = at;
            }
        }
        if (best == lineRoles_.size() || bestScore <= all) {
            best = lineRoles_.size(); // no place better than the end, where entries are added
        }
        reportOutOfPlace(best);
    }

    // Whether the entries' lines are odd in number: the last with text stands where a saying
    // should, and no line follows it (a blank one would be its empty author).
    bool linesAreOdd() const
    {
        return reading_.lastWithText % 2 == 1 && reading_.allReads - 1 == reading_.lastWithText;
    }

    // Whether the line at `at` of lineRoles_ stands where an author should.
    bool isAuthorsPlace(std::size_t at) const
    {
        return at < lineRoles_.size() && lineRoles_[at].read % 2 == 0;
    }

    // The text of the `read`-th read, as a box gets it.
    std::string textOf(int read) const
    {
        return shownPart(reading_.reads[static_cast<std::size_t>(read)]);
    }

    // Whether the line at `at` of lineRoles_ stands where an author should, and goes on with
    // the sentence of the saying before it: the second half of a quotation split in two.
    bool splitsAt(std::size_t at) const
    {
        const LineRole& line = lineRoles_[at];
        return at > 0 && line.read % 2 == 0 && lineRoles_[at - 1].read == line.read - 1 &&
               continuesTheSentence(textOf(line.read - 1), textOf(line.read));
    }

    // Says what is out of place from the line at `at` of lineRoles_ on, or at the end of the
    // file when `at` is past them.
    void reportOutOfPlace(std::size_t at)
    {
        if (at == lineRoles_.size()) {
            add(reading_.lastWithTextLine, 0, true,
                words::authorMissingAtTheEnd((reading_.lastWithText + 1) / 2));
            return;
        }
        const LineRole& line = lineRoles_[at];
        const int entry = (line.read + 1) / 2;
        if (splitsAt(at)) {
            const int first = lineRoles_[at - 1].line;
            add(first, 0, true, words::splitQuotation(first, line.line, entry));
        } else if (isAuthorsPlace(at)) {
            add(line.line, 0, true, words::sayingWhereAnAuthorShouldBe(entry));
        } else {
            add(line.line, 0, true, words::authorWhereASayingShouldBe(entry));
        }
    }

    // Lines that pair the wrong way round from some line on: a quotation split over two lines,
    // or a saying without its author, moves every line after it one place on, so that sayings
    // stand where authors do. The line where that begins is the one from which on the lines
    // look like the other role far more often than their own; the error points at it.
    void reportPairing()
    {
        if (blankSaying_ || anySplit_ || linesAreOdd()) {
            return; // each of those is reported as the cause already, odd lines by
                    // reportOddLines
        }
        namesReadAsSayings_ = false; // the usual roles, to judge whether the file's are
        namesReadAsSayings_ = readsTheOtherWayRound();
        // How much better the lines from each one on fit the roles one place on, over all of
        // them and over those where sayings and where authors should stand: both must fit,
        // since in a file of anonymous proverbs every saying is short.
        int best = 0;
        std::size_t bestAt = 0;
        int bestClassified = 0;
        int bestGains[2] = {};
        int gains[2] = {}; // at authors' places, at sayings'
        int classified = 0;
        for (std::size_t at = lineRoles_.size(); at-- > 0;) {
            const LineRole& line = lineRoles_[at];
            if (line.role == Role::EITHER) {
                continue;
            }
            const int place = line.read % 2; // 1 where a saying should stand
            gains[place] -= fitsItsPlace(line);
            classified++;
            if (gains[0] + gains[1] > best) {
                best = gains[0] + gains[1];
                bestAt = at;
                bestClassified = classified;
                bestGains[0] = gains[0];
                bestGains[1] = gains[1];
            }
        }
        // Enough lines, and nearly all of them, to be sure: at least three quarters of the
        // lines classified fit the roles one place on, at both kinds of place.
        if (best < MIN_PAIRING_EVIDENCE || 8 * best < 4 * bestClassified ||
            bestGains[0] < MIN_PAIRING_EVIDENCE / 2 || bestGains[1] < MIN_PAIRING_EVIDENCE / 2) {
            return;
        }
        const LineRole& from = lineRoles_[bestAt];
        add(from.line, 0, true,
            words::pairedTheWrongWayRound(from.read % 2 == 0, (from.read + 1) / 2));
    }

    // The starts (seeds) whose pick lies beyond the entries read.
    int failingStarts() const
    {
        int failing = 0;
        for (unsigned seed = 0; seed < SEEDS; seed++) {
            platform::srand(seed);
            failing += 1 + platform::rand() % report_.count > report_.entriesRead;
        }
        return failing;
    }

    // Text after a Ctrl-Z, which ends the file for qotd.
    void reportCtrlZ()
    {
        if (!reading_.beyond.textAfterCtrlZ) {
            return; // none, or only line ends or blanks after it: an old editor's end of file
        }
        add(reading_.endLine, reading_.endColumn, true,
            words::textAfterCtrlZ(reading_.beyond.bytesAfterCtrlZ));
    }

    Reading reading_;
    Report report_;
    CountLine countLine_;
    int linesThatMatter_ = 0; // the entries' reads that qotd may make, of the lines read
    bool sayingReadLast_ = false;
    // What the lines that matter show, as checkLine finds it.
    std::vector<std::pair<int, int>> noAuthor_; // the lines and reads of empty author lines
    std::vector<LineRole> lineRoles_; // of the entries' lines that are not blank, read whole
    bool blankSaying_ = false;
    bool anySplit_ = false;
    bool namesReadAsSayings_ = false; // the file's roles are the other way round
};

} // namespace

bool isUtf16(const std::string& bytes)
{
    if (bytes.size() < 2) {
        return false;
    }
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    return (byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF) ||
           ((byte(0) == 0) != (byte(1) == 0));
}

std::string plural(long long n, const char* one, const char* many)
{
    return n == 0 ? std::string("no ") + many : std::to_string(n) + " " + (n == 1 ? one : many);
}

int Report::errors() const
{
    return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                          [](const Diagnostic& d) { return d.error; }));
}

bool Report::onlyTheCountIsWrong() const
{
    return countThatFits >= 1 && countThatFits <= LARGEST_COUNT && errors() > 0 &&
           std::all_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return !d.error || d.aboutTheCount; });
}

int Report::warnings() const
{
    return static_cast<int>(diagnostics.size()) - errors();
}

Report checkQuoteFile(std::unique_ptr<platform::ByteSource> source)
{
    return Checker(readAsQotdDoes(std::move(source))).check();
}

} // namespace quotefile
