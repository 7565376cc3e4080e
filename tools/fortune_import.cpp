// Fortune files read into entries for a quote file: a block of whole lines at a time, each
// fortune split into a saying and an author, and checked line by line as qotd shows it.
#include "fortune_import.h"
#include "line_rules.h"
#include "quote_file_check.h"
#include "tool_io.h"

#include "display_text.h"
#include "platform.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quotefile {

const char* const REASON_TEXTS[REASONS] = {
    "longer than 253 bytes",
    "holding \"#\"",
    "holding a Ctrl-Z",
    "holding a CR",
    "holding characters that a box shows as \"\xEF\xBF\xBD\"",
    "the same saying and author as one before",
    "beyond the 32767 that a count can name, left out evenly across the input",
};

namespace {

using platform::LARGEST_COUNT;

// What --keep-hash writes for "#", which qotd would show as a line break: U+266F, the sharp
// sign of music, which the common fonts have and a terminal gives one column.
constexpr char HASH_LOOK_ALIKE[] = "\xE2\x99\xAF";

// `bytes` without the terminal escape sequences in it (colours and the like, which a box would
// show as "\xEF\xBF\xBD" and text), counting them in `removed`: a control sequence (ESC [
// parameters, intermediates and a final byte), an operating-system command (ESC ] up to BEL or
// ESC \), or an escape with intermediates and a final byte.
std::string withoutEscapes(const std::string& bytes, int& removed)
{
    std::string text;
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes[at] != '\x1B') {
            text += bytes[at++];
            continue;
        }
        removed++;
        at++;
        const auto between = [&](char low, char high) {
            return at < bytes.size() && bytes[at] >= low && bytes[at] <= high;
        };
        if (at < bytes.size() && bytes[at] == '[') {
            at++;
            while (between('\x20', '\x3F')) {
                at++; // parameters and intermediates
            }
            at += between('\x40', '\x7E') ? 1 : 0;
        } else if (at < bytes.size() && bytes[at] == ']') {
            while (at < bytes.size() && bytes[at] != '\x07' &&
                   bytes.compare(at, 2, "\x1B\\") != 0) {
                at++;
            }
            at += at < bytes.size() && bytes[at] == '\x07' ? 1 : 2;
        } else {
            while (between('\x20', '\x2F')) {
                at++; // intermediates
            }
            at += between('\x30', '\x7E') ? 1 : 0;
        }
    }
    return text;
}

// Whether every byte of `bytes` outside ASCII is part of well-formed UTF-8.
bool isUtf8(const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes[at] == '\0' || static_cast<unsigned char>(bytes[at]) < 0x80) {
            at++;
            continue;
        }
        const platform::ShownCharacter character = platform::shownCharacter(bytes.c_str() + at);
        if (!character.utf8) {
            return false;
        }
        at += static_cast<std::size_t>(character.length);
    }
    return true;
}

// `text` with each Latin letter turned 13 places on, as off-colour fortunes are stored.
std::string rot13(std::string text)
{
    for (char& c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            const char base = c >= 'a' ? 'a' : 'A';
            c = static_cast<char>(base + (c - base + 13) % 26);
        }
    }
    return text;
}

// Views of `text` without its blanks at one end: lines are looked at far more often than
// changed.
std::string_view withoutTrailingBlanks(std::string_view text)
{
    const std::size_t last = text.find_last_not_of(" \t");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view withoutLeadingBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// `line` as an author's line: without the blanks that indent it, and with each tab a space.
std::string authorLine(std::string_view line)
{
    std::string text(withoutLeadingBlanks(line));
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// Lines as one line of a quote file, where "#" breaks them.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t k = 0; k < lines.size(); k++) {
        text += (k > 0 ? "#" : "") + lines[k];
    }
    return text;
}

// Whether `c` starts a letter: an ASCII one, or a character of another script.
bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

constexpr char EM_DASH[] = "\xE2\x80\x94";
constexpr char EN_DASH[] = "\xE2\x80\x93";

// The mark that starts a line of attribution or of dialogue, after blanks: "--" (or more), an
// em dash, an en dash, a hyphen before a space, or a tilde before a name ("~ Name", "~Name";
// "~~~" and "~-" are drawing). Empty when the line starts with none.
std::string_view dashOf(std::string_view line)
{
    const std::string_view text = withoutLeadingBlanks(line);
    if (text.compare(0, 2, "--") == 0) {
        return "--";
    }
    for (const std::string_view mark : {EM_DASH, EN_DASH, "- "}) {
        if (text.substr(0, mark.size()) == mark) {
            return mark;
        }
    }
    const std::size_t name = text.find_first_not_of(' ', 1);
    if (text.size() > 1 && text[0] == '~' && name != std::string_view::npos &&
        isLetter(text[name])) {
        return "~";
    }
    return "";
}

// The author that an attribution line names ("-- Mark Twain", "--- Aldous Huxley --",
// "\u2014 Mark Twain"): the line without its dashes at either end, each tab a space.
std::string attribution(const std::string& line)
{
    const std::string_view marked = withoutLeadingBlanks(line);
    const std::string_view dash = dashOf(marked);
    const std::size_t marks = dash == "--" ? marked.find_first_not_of('-') : dash.size();
    const std::string text = authorLine(marked.substr(std::min(marks, marked.size())));
    const std::size_t last = text.find_last_not_of("- ");
    return last == std::string::npos ? "" : text.substr(0, last + 1);
}

// Whether `line` names the author after the lines of `entry` from `first` on: it starts with
// a mark that no other line starts with (several such lines are dialogue), and names the
// author as text, not as a row of a drawing. "--" and an em dash name whatever follows them;
// the marks that also start lines of dialogue and lists, only a name.
bool isAttribution(const std::vector<std::string>& lines, std::size_t first, std::size_t at)
{
    const std::string_view dash = dashOf(lines[at]);
    if (dash.empty()) {
        return false;
    }
    for (std::size_t other = first; other < lines.size(); other++) {
        if (other != at && dashOf(lines[other]) == dash) {
            return false;
        }
    }
    const std::string author = attribution(lines[at]);
    const bool strong = dash == "--" || dash == EM_DASH;
    return !author.empty() && lettersIn(author) >= TEXT_LEAST_LETTERS &&
           (strong || looksLikeName(author));
}

// Whether `line`, after an attribution, goes on with it: indented, or a note in brackets
// ("(Marc-Uwe Kling: Falsch zugeordnete Zitate)").
bool continuesAnAttribution(const std::string& line)
{
    const std::string_view text = withoutLeadingBlanks(line);
    return line.find_first_of(" \t") == 0 ||
           (text.size() >= 2 && ((text.front() == '(' && text.back() == ')') ||
                                 (text.front() == '[' && text.back() == ']')));
}

// A name set apart by its indent is at least this far in: further than a paragraph's first
// line is.
constexpr int NAME_LEAST_INDENT = 8;
// A name is nearly all letters: an initial's period or a hyphen at most between them.
constexpr double NAME_LEAST_LETTERS = 0.75;
// A citation names the author and the work, as some collections sign their entries
// ("Friedrich Nietzsche, \"Así habló Zaratustra\"." or "\"Mappa\" s. 19"): longer than a
// name, but no longer than this many words.
constexpr int CITATION_MOST_WORDS = 10;

// Whether `text` cites a work: a name and a title after a comma, or a title in quotation
// marks, in a few words, that ends as a title or a page does (a closing quotation mark, a
// letter or a digit, and at most a full stop after the mark or the digit), not as what
// someone says ("Not too bad," he said. "Go on.").
bool isCitation(const std::string& text)
{
    const bool quotesATitle = text.find('"') != std::string::npos ||
                              text.find("\xE2\x80\x9C") != std::string::npos ||
                              text.find("\xC2\xAB") != std::string::npos;
    const bool balanced = std::count(text.begin(), text.end(), '"') % 2 == 0;
    const auto endsWith = [](const std::string& whole, const std::string& end) {
        return whole.size() >= end.size() &&
               whole.compare(whole.size() - end.size(), end.size(), end) == 0;
    };
    std::string end = text;
    if (end.size() >= 2 && end.back() == '.') {
        end.pop_back(); // a full stop after a title or a page, not inside the quotation
        const bool afterTitleOrPage = endsWith(end, "\"") || endsWith(end, "\xE2\x80\x9D") ||
                                      endsWith(end, "\xC2\xBB") ||
                                      (end.back() >= '0' && end.back() <= '9');
        if (!afterTitleOrPage) {
            return false;
        }
    }
    const unsigned char last = static_cast<unsigned char>(end.back());
    const bool endsAsATitle = last == '"' || std::isalnum(last) || last >= 0x80;
    return (quotesATitle || text.find(", ") != std::string::npos) && balanced && endsAsATitle &&
           !endsASentence(end) && wordsIn(text) <= CITATION_MOST_WORDS;
}

// Whether the last of the entry's `lines` (from `first` on, without blank lines at the end)
// is its author set apart, as some collections sign their entries instead of with a dash:
// indented further than any other line and by NAME_LEAST_INDENT at least, after at least one
// line of text, a name that starts with a capital (or a title in quotation marks) and has
// small letters, or a citation of a work.
bool isIndentedName(const std::vector<std::string>& lines, std::size_t first)
{
    if (lines.size() < first + 2) {
        return false;
    }
    const std::string& last = lines.back();
    const int indent = indentOf(last);
    for (std::size_t at = first; at + 1 < lines.size(); at++) {
        if (indentOf(lines[at]) >= indent) {
            return false;
        }
    }
    const std::string name(withoutLeadingBlanks(last));
    const std::size_t letter = name.find_first_not_of("\"'(");
    const unsigned char start = letter == std::string::npos ? 0 : name[letter];
    const unsigned char end = static_cast<unsigned char>(name.back());
    const bool capital = (start >= 'A' && start <= 'Z') || start >= 0x80; // or another script
    // Text, not a drawing: the lines above it mostly letters.
    std::string above;
    for (std::size_t at = first; at + 1 < lines.size(); at++) {
        above += lines[at];
    }
    // Not the answer to a line that asks for one ("MIPS:", "...he said:"), nor the end of a
    // quotation or a bracket, nor a word in capitals.
    const std::string_view before = withoutTrailingBlanks(lines[lines.size() - 2]);
    const bool ends = std::isalnum(end) || end == ')' || end >= 0x80;
    const bool lowercase = std::any_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
    });
    // A citation holds quotation marks and a page's "s. 19", a name little but letters.
    const double letters = lettersIn(name);
    const bool named = isCitation(name)
                           ? letters >= TEXT_LEAST_LETTERS
                           : looksLikeName(name) && ends && letters >= NAME_LEAST_LETTERS;
    return indent >= NAME_LEAST_INDENT && named && charactersIn(name) >= 2 && capital &&
           lowercase && (before.empty() || before.back() != ':') &&
           lettersIn(above) >= TEXT_LEAST_LETTERS;
}

// The saying's lines as the box should set them: each paragraph reflowed where its editor
// filled it, and the blank lines between paragraphs kept, as empty lines.
std::vector<std::string> sayingOf(std::vector<std::string> lines)
{
    std::vector<std::string> saying;
    std::vector<std::string> paragraph;
    const auto endParagraph = [&] {
        std::vector<std::string> set = reflowed(paragraph);
        saying.insert(saying.end(), std::make_move_iterator(set.begin()),
                      std::make_move_iterator(set.end()));
        paragraph.clear();
    };
    for (std::string& line : lines) {
        if (!withoutLeadingBlanks(line).empty()) {
            paragraph.push_back(std::move(line));
            continue;
        }
        endParagraph();
        saying.emplace_back();
    }
    endParagraph();
    return saying;
}

// One fortune as a saying and an author: its lines without the blanks that end them, and
// without empty lines around it. An attribution is the last line that starts with a dash,
// with the indented lines after it that continue it. The lines are taken apart: the saying's
// are moved into it.
bool entryOf(std::vector<std::string>& lines, Entry& entry)
{
    for (std::string& line : lines) {
        line.resize(withoutTrailingBlanks(line).size());
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    std::size_t first = 0;
    while (first < lines.size() && lines[first].empty()) {
        first++;
    }
    if (first == lines.size()) {
        return false; // nothing in it
    }
    std::size_t sayingEnd = lines.size();
    entry.author.clear();
    for (std::size_t at = lines.size(); at-- > first + 1;) {
        if (isAttribution(lines, first, at)) {
            entry.author = {attribution(lines[at])};
            for (std::size_t next = at + 1; next < lines.size(); next++) {
                entry.author.push_back(authorLine(lines[next]));
            }
            sayingEnd = at;
            break;
        }
        if (!continuesAnAttribution(lines[at])) {
            break;
        }
    }
    if (entry.author.empty() && isIndentedName(lines, first)) {
        entry.author = {authorLine(lines.back())};
        sayingEnd = lines.size() - 1;
    }
    while (lines[sayingEnd - 1].empty()) {
        sayingEnd--;
    }
    entry.saying =
        sayingOf({std::make_move_iterator(lines.begin() + static_cast<long>(first)),
                  std::make_move_iterator(lines.begin() + static_cast<long>(sayingEnd))});
    return true;
}

// A line of a quote file as the lines it shows: each "#" breaks it.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('#', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

// Whether a box shows every character of `text` as it is written.
bool showsAsWritten(const std::string& text)
{
    if (text.find('\0') != std::string::npos) {
        return false;
    }
    for (std::size_t at = 0; at < text.size();) {
        const platform::ShownCharacter character = platform::shownCharacter(text.c_str() + at);
        if (character.replaced) {
            return false;
        }
        at += static_cast<std::size_t>(character.length);
    }
    return true;
}

// Why qotd could not show `entry` whole, or REASONS when it can. A "#" in the fortune's text
// would show as a line break.
Reason reasonToLeaveOut(const Entry& entry)
{
    const std::string saying = joined(entry.saying);
    const std::string author = joined(entry.author);
    if (saying.size() > quotefile::LONGEST_WHOLE_LINE ||
        author.size() > quotefile::LONGEST_WHOLE_LINE) {
        return TOO_LONG;
    }
    for (const std::vector<std::string>* lines : {&entry.saying, &entry.author}) {
        for (const std::string& line : *lines) {
            if (line.find('#') != std::string::npos) {
                return HOLDS_HASH;
            }
        }
    }
    // Each line on its own, as qotd reads and shows it: bytes at the end of one and the start
    // of the other never make one character.
    for (const std::string* line : {&saying, &author}) {
        if (line->find(static_cast<char>(platform::CTRL_Z)) != std::string::npos) {
            return HOLDS_CTRL_Z;
        }
    }
    for (const std::string* line : {&saying, &author}) {
        if (line->find('\r') != std::string::npos) {
            return HOLDS_CR;
        }
    }
    for (const std::string* line : {&saying, &author}) {
        if (!showsAsWritten(*line)) {
            return HOLDS_UNSHOWN;
        }
    }
    return REASONS;
}

// How much of a fortune file is kept at a time: a line or a fortune longer than this is far
// longer than any entry qotd can show, and is left out as too long without being kept whole.
constexpr std::size_t MOST_KEPT = 64 * 1024;

// The lines of a fortune file in turn, as UTF-8 text without escape sequences, decoded from
// rot13 when asked. The bytes are read and converted a block of whole lines at a time, as an
// encoding with shift states needs; a line longer than MOST_KEPT is told as too long, without
// its text. How the file is read is decided at its start: in UTF-16 it is not read at all;
// with no line feed but a CR in its first MOST_KEPT bytes, its lines end in CR alone; a
// byte-order mark is dropped.
class FortuneLines {
  public:
    enum Next { WHOLE, TOO_LONG, END };

    FortuneLines(platform::ByteSource& source, const ReadOptions& options)
        : source_(source), options_(options)
    {}

    /// The next line: WHOLE, with its text in `line`; TOO_LONG; or END, at the end of the
    /// file or where it cannot be read on (facts() says why).
    Next next(std::string& line)
    {
        while (waiting_ == lines_.size()) {
            lines_.clear();
            waiting_ = 0;
            if (!readBlock()) {
                return END;
            }
        }
        const Line& next = lines_[waiting_++];
        line.assign(text_, next.start, next.size); // into the caller's string, as it has room
        return next.tooLong ? TOO_LONG : WHOLE;
    }

    /// What reading found out about the file.
    FileFacts& facts() { return facts_; }

  private:
    struct Line { // a line of text_
        std::size_t start;
        std::size_t size;
        bool tooLong;
    };

    // Reads on to the next block of whole lines and makes them lines_; false at the end of the
    // file, or when it cannot be read on.
    bool readBlock()
    {
        unsigned char buffer[64 * 1024];
        while (lines_.empty()) {
            if (ended_) {
                return false;
            }
            const long count = source_.read(buffer, sizeof buffer);
            if (count < 0) {
                facts_.error = ": " + quotefile::systemErrorText();
                return false;
            }
            ended_ = count == 0;
            bytes_.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(count));
            if (!started_ && !start()) {
                return false;
            }
            if (started_ && !takeWholeLines()) {
                return false;
            }
        }
        return true;
    }

    // Decides how the file is read, once a line or MOST_KEPT bytes of it are there; false
    // when it is not to be read.
    bool start()
    {
        if (!ended_ && bytes_.find('\n') == std::string::npos && bytes_.size() < MOST_KEPT) {
            return true; // not yet
        }
        started_ = true;
        if (quotefile::isUtf16(bytes_)) {
            facts_.utf16 = true;
            return false;
        }
        if (bytes_.compare(0, platform::BYTE_ORDER_MARK.size(), platform::BYTE_ORDER_MARK) == 0) {
            bytes_.erase(0, platform::BYTE_ORDER_MARK.size()); // which is no text
            offset_ += static_cast<long long>(platform::BYTE_ORDER_MARK.size());
        }
        if (bytes_.find('\n') == std::string::npos && bytes_.find('\r') != std::string::npos) {
            lineEnd_ = '\r'; // an old Mac's line ends
            facts_.crLineEnds = true;
        }
        return true;
    }

    // Makes the whole lines of bytes_ lines_, and a rest of MOST_KEPT bytes without a line end
    // a line too long, whose bytes up to its end are dropped as they come; false when the
    // bytes are not text in the encoding given.
    bool takeWholeLines()
    {
        std::size_t taken = 0;
        if (skipping_) {
            const std::size_t at = bytes_.find(lineEnd_);
            skipping_ = at == std::string::npos;
            taken = skipping_ ? bytes_.size() : at + 1;
        }
        if (!skipping_) {
            const std::size_t lastEnd = bytes_.rfind(lineEnd_);
            const std::size_t whole = ended_ ? bytes_.size()
                                      : lastEnd == std::string::npos || lastEnd < taken
                                          ? taken
                                          : lastEnd + 1;
            if (whole > taken && !convert(bytes_.substr(taken, whole - taken), offset_ + taken)) {
                return false;
            }
            taken = std::max(taken, whole);
            if (bytes_.size() - taken >= MOST_KEPT) {
                lines_.push_back({0, 0, true}); // a line that will not fit any entry
                skipping_ = true;
                taken = bytes_.size();
            }
        }
        bytes_.erase(0, taken);
        offset_ += static_cast<long long>(taken);
        return true;
    }

    // Converts `block`, whole lines that start at `offset` in the file, into lines_; false when
    // it is not text in the encoding given.
    bool convert(std::string block, long long offset)
    {
        std::string reason;
        if (!options_.encoding.empty() &&
            !quotefile::toUtf8(options_.encoding, block, reason, offset)) {
            facts_.error = " as " + options_.encoding + ": " + reason;
            return false;
        }
        block = withoutEscapes(block, facts_.escapes);
        if (options_.encoding.empty() && !isUtf8(block)) {
            facts_.notUtf8 = true;
            block = platform::asUtf8(block); // so that the quote file is UTF-8 throughout
        }
        if (options_.decodeRot13) {
            block = rot13(block);
        }
        for (std::size_t start = 0; start < block.size();) {
            std::size_t end = std::min(block.find(lineEnd_, start), block.size());
            const std::size_t next = end + 1;
            if (end > start && block[end - 1] == '\r' && lineEnd_ == '\n') {
                end--; // a CR before a line feed ends the line with it
            }
            lines_.push_back({start, end - start, false});
            start = next;
        }
        text_ = std::move(block);
        return true;
    }

    platform::ByteSource& source_;
    const ReadOptions& options_;
    FileFacts facts_;
    std::string bytes_;    // read and not yet made lines
    std::string text_;     // the lines made of them, as text
    long long offset_ = 0; // of bytes_ in the file
    char lineEnd_ = '\n';
    bool started_ = false;
    bool ended_ = false;    // the source is read to its end
    bool skipping_ = false; // the rest of a line too long to keep
    std::vector<Line> lines_;
    std::size_t waiting_ = 0; // the first of lines_ not yet handed on
};

} // namespace

// How many entries are remembered to tell a later one with the same saying and author: more
// than all of Debian's fortune collections hold together (115,000), in about 5 MB; past them,
// memory stays bounded and repeats are no longer found.
constexpr std::size_t MOST_TOLD_APART = 1 << 17;

Fortunes::Fortunes(std::size_t files, bool listLeftOut) : read_(files), listLeftOut_(listLeftOut) {}

void Fortunes::add(const Entry* entry, std::size_t file, int line)
{
    read_[file]++;
    const Reason reason = entry == nullptr ? TOO_LONG : reasonToLeaveOut(*entry);
    if (reason != REASONS) {
        leaveOut({file, line, reason});
        return;
    }
    std::string saying = joined(entry->saying);
    std::string author = joined(entry->author);
    const std::size_t hash = std::hash<std::string>()(saying + '\n' + author);
    if (seen_.count(hash) > 0) {
        leaveOut({file, line, DUPLICATE});
        return;
    }
    if (seen_.size() < MOST_TOLD_APART) {
        seen_.insert(hash);
    }
    if (listLeftOut_) {
        showable_.push_back({file, line, TOO_MANY});
    }
    if (showableCount_++ % stride_ == 0) {
        sample_.push_back({std::move(saying), std::move(author), file, line});
    }
    if (sample_.size() == 2 * LARGEST_COUNT) {
        for (std::size_t k = 1; 2 * k < sample_.size(); k++) {
            sample_[k] = std::move(sample_[2 * k]);
        }
        sample_.resize(LARGEST_COUNT);
        stride_ *= 2;
    }
}

const std::vector<Kept>& Fortunes::keep()
{
    const std::size_t all = sample_.size();
    std::size_t places = 0;
    for (std::size_t k = 0; k < all; k++) {
        // The k-th keeps a place when the share of places taken so far grows past a whole
        // one.
        const std::size_t before = (k * LARGEST_COUNT + all - 1) / all;
        const std::size_t after = ((k + 1) * LARGEST_COUNT + all - 1) / all;
        if ((all <= LARGEST_COUNT || after > before) && places++ != k) {
            sample_[places - 1] = std::move(sample_[k]);
        }
    }
    sample_.resize(places);
    leftOut_[TOO_MANY] += static_cast<int>(showableCount_ - places);
    // The places of those left out as too many: the showable ones not kept.
    std::size_t next = 0;
    for (const LeftOut& place : showable_) {
        if (next < places && sample_[next].file == place.file && sample_[next].line == place.line) {
            next++;
        } else {
            places_.push_back(place);
        }
    }
    std::stable_sort(places_.begin(), places_.end(), [](const LeftOut& a, const LeftOut& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return sample_;
}

void Fortunes::leaveOut(const LeftOut& place)
{
    leftOut_[place.reason]++;
    if (listLeftOut_) {
        places_.push_back(place);
    }
}

// A quote file is told from a fortune file by its count line and the lines of its first
// eight entries, among which a fortune file has its "%".
constexpr int QUOTE_FILE_TOLD_BY = 1 + 2 * 8;

FileFacts readFortuneFile(platform::ByteSource& source, std::size_t file,
                          const ReadOptions& options, Fortunes& fortunes)
{
    // A fortune file's fortune, while it is read.
    std::vector<std::string> text; // its lines, while it can be kept
    std::size_t size = 0;          // of its lines, with their line ends
    bool tooLong = false;
    int start = 0; // the line of its first line with text
    const auto endFortune = [&] {
        Entry entry;
        if (tooLong && start != 0) {
            fortunes.add(nullptr, file, start);
        } else if (!tooLong && entryOf(text, entry)) {
            fortunes.add(&entry, file, start);
        }
        text.clear();
        size = 0;
        tooLong = false;
        start = 0;
    };
    int hashes = 0;
    const auto takeFortuneLine = [&](const std::string& lineText, bool cut, int number) {
        if (!cut && withoutTrailingBlanks(lineText) == "%") {
            endFortune();
            return;
        }
        if (start == 0 && (cut || !withoutLeadingBlanks(lineText).empty())) {
            start = number;
        }
        std::string& kept = text.emplace_back(lineText);
        for (std::size_t at = 0; options.keepHash && (at = kept.find('#', at)) != std::string::npos;
             hashes++) {
            kept.replace(at, 1, HASH_LOOK_ALIKE);
        }
        size += kept.size() + 1;
        tooLong = tooLong || cut || size > MOST_KEPT;
        if (tooLong) {
            text.clear();
        }
    };
    // A quote file's entry, while it is read: its lines pair as qotd reads them, each "#" a
    // line break, up to the entries its count names.
    int count = 0;
    int entries = 0;
    int sayingLine = 0; // of the saying read, or 0
    std::string saying;
    bool sayingCut = false;
    const auto takeQuoteLine = [&](const std::string& lineText, bool cut, int number) {
        if (entries == count) {
            return; // qotd never reads it
        }
        if (sayingLine == 0) {
            sayingLine = number;
            saying = lineText;
            sayingCut = cut;
            return;
        }
        const Entry entry = {linesOf(saying), linesOf(lineText)};
        if (sayingCut || cut || !withoutLeadingBlanks(saying).empty()) {
            fortunes.add(sayingCut || cut ? nullptr : &entry, file, sayingLine);
        } // an entry with no saying shows nothing to keep
        sayingLine = 0;
        entries++;
    };
    // A quote file starts with a count alone, and has no line "%" among its first lines; a
    // fortune file whose first fortune is a number has one soon after it. Until that is told,
    // the lines wait.
    enum class Kind { UNDECIDED, FORTUNES, QUOTES } kind = Kind::UNDECIDED;
    struct Waiting {
        std::string text;
        bool cut;
    };
    std::vector<Waiting> waiting;
    const auto take = [&](const std::string& lineText, bool cut, int number) {
        if (kind == Kind::QUOTES) {
            takeQuoteLine(lineText, cut, number);
        } else {
            takeFortuneLine(lineText, cut, number);
        }
    };
    const auto decide = [&](Kind decided) {
        kind = decided;
        int number = 0;
        for (Waiting& line : waiting) {
            if (++number > 1 || kind == Kind::FORTUNES) { // a quote file's count is no entry
                take(line.text, line.cut, number);
            }
        }
        waiting.clear();
    };
    int line = 0;
    FortuneLines lines(source, options);
    std::string lineText;
    for (FortuneLines::Next next; (next = lines.next(lineText)) != FortuneLines::END;) {
        const bool cut = next == FortuneLines::TOO_LONG;
        line++;
        if (kind == Kind::UNDECIDED) {
            if (line == 1) {
                count = cut || !isANumberAlone(lineText) ? 0 : platform::atoi(lineText.c_str());
            }
            const bool percent = !cut && withoutTrailingBlanks(lineText) == "%";
            waiting.push_back({lineText, cut});
            if (count < 1 || count > platform::LARGEST_COUNT || percent) {
                decide(Kind::FORTUNES);
            } else if (line == QUOTE_FILE_TOLD_BY) {
                decide(Kind::QUOTES);
            }
        } else {
            take(lineText, cut, line); // which keeps its room for the next line
        }
    }
    if (kind == Kind::UNDECIDED) {
        decide(line > 1 ? Kind::QUOTES : Kind::FORTUNES); // a number alone is a fortune
    }
    if (kind == Kind::FORTUNES) {
        endFortune(); // the last fortune ends with the file
    }
    FileFacts& facts = lines.facts();
    facts.hashes = hashes;
    facts.quoteFile = kind == Kind::QUOTES;
    return facts;
}

std::string encodingProblem(const std::string& encoding)
{
    std::string probe = "%\n";
    std::string reason;
    if (!quotefile::toUtf8(encoding, probe, reason, 0)) {
        return reason;
    }
    return probe == "%\n" ? ""
                          : "qotd-import reads files line by line, and in " + encoding +
                                " a line does not end as in ASCII: convert the file to UTF-8 "
                                "first (iconv -f " +
                                encoding + " -t UTF-8)";
}

std::string quoteFileOf(const std::vector<Kept>& kept)
{
    std::string quotes = std::to_string(kept.size()) + "\n";
    for (const Kept& fortune : kept) {
        quotes += fortune.saying + "\n" + fortune.author + "\n";
    }
    return quotes;
}

} // namespace quotefile
