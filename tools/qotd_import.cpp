// qotd-import: turns fortune files (entries between lines holding "%") into a quote file on
// standard output, leaving out the entries that qotd could not show whole.
#include "quote_file_check.h"
#include "tool_io.h"

#include "display_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using quotefile::FAILED;
constexpr int LARGEST_COUNT = 32767;

const char USAGE[] =
    "Usage: qotd-import [-o OUTPUT] [--from-code=ENCODING] [--rot13] [-v] [FILE...]\n";

const char HELP[] =
    "Reads fortune files (entries separated by a line holding %; standard input when no FILE\n"
    "is given, or for -) and writes a quote file for qotd to standard output or OUTPUT: the\n"
    "count, then each entry as a saying and an author, its lines joined with #. A last line\n"
    "that starts with -- or \xE2\x80\x94 becomes the author. Terminal escape sequences (colours)\n"
    "and a byte-order mark are removed, and each line's indent. Entries that qotd could not\n"
    "show whole are left out; once the quote file is written, a summary on standard error says\n"
    "how many and why.\n"
    "\n"
    "  -o, --output OUTPUT  write the quote file to OUTPUT, replacing it only once the new\n"
    "                       one is written whole: a failure leaves it as it was\n"
    "  --from-code=ENCODING read the files as text in ENCODING (KOI8-R, ISO-8859-3, ...;\n"
    "                       on Windows a code page number), not as UTF-8 or Windows-1252\n"
    "  --rot13              decode fortunes stored in rot13, as off-colour ones are\n"
    "  -v, --verbose        list every entry left out, as FILE:LINE: left out: why\n"
    "  -h, --help           print this help\n"
    "  -V, --version        print the version\n"
    "\n"
    "Exit status: 0 when a quote file was written, 1 when no entry could be kept (nothing is\n"
    "written then), 2 when a FILE cannot be read, the quote file cannot be written, or the\n"
    "command line cannot be followed.\n";

// Why an entry is left out, in the order they are looked for and listed.
enum Reason { TOO_LONG, HOLDS_HASH, HOLDS_CTRL_Z, HOLDS_CR, HOLDS_UNSHOWN, TOO_MANY, REASONS };

const char* const REASON_TEXTS[REASONS] = {
    "longer than 253 bytes",
    "holding \"#\"",
    "holding a Ctrl-Z",
    "holding a CR",
    "holding characters that a box shows as \"\xEF\xBF\xBD\"",
    "beyond the 32767 that a count can name, left out evenly across the input",
};

// A fortune's lines, as the saying's and the author's.
struct Entry {
    std::vector<std::string> saying;
    std::vector<std::string> author;
};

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

// The lines of a file, split at line feeds; a CR before a line feed ends the line with it.
std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        end = end == std::string::npos ? bytes.size() : end;
        if (end > start && bytes[end - 1] == '\r') {
            end--;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = next;
    }
    return lines;
}

std::string withoutTrailingBlanks(const std::string& text)
{
    const std::size_t last = text.find_last_not_of(" \t");
    return last == std::string::npos ? "" : text.substr(0, last + 1);
}

std::string withoutLeadingBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? "" : text.substr(first);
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

// Whether `line` starts, after blanks, with a dash that marks an attribution or a line of
// dialogue: "--" (or more), an em dash, or a tilde.
bool startsWithDash(const std::string& line)
{
    const std::string text = withoutLeadingBlanks(line);
    // A tilde only before a name, as "~ Name" or "~Name"; "~~~" and "~-" are drawing.
    const std::size_t name = text.find_first_not_of(' ', 1);
    const bool tildeName =
        text.size() > 1 && text[0] == '~' && name != std::string::npos && isLetter(text[name]);
    return text.compare(0, 2, "--") == 0 || text.compare(0, 3, "\xE2\x80\x94") == 0 || tildeName;
}

// The author that an attribution line names ("-- Mark Twain", "--- Aldous Huxley --" or
// "\u2014 Mark Twain"): the line without its dashes at either end.
std::string attribution(const std::string& line)
{
    std::string text = withoutLeadingBlanks(line);
    const std::size_t dashes = text.compare(0, 3, "\xE2\x80\x94") == 0 ? 3
                               : text[0] == '~'                        ? 1
                                                : text.find_first_not_of('-');
    text = withoutLeadingBlanks(text.substr(std::min(dashes, text.size())));
    const std::size_t last = text.find_last_not_of("- \t");
    return last == std::string::npos ? "" : text.substr(0, last + 1);
}

// How much of `text`, blanks aside, is letters: 0 to 1.
double lettersIn(const std::string& text)
{
    const auto blanks =
        std::count_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
    const auto letters = std::count_if(text.begin(), text.end(), isLetter);
    const auto others = static_cast<long>(text.size()) - blanks;
    return others == 0 ? 0 : static_cast<double>(letters) / static_cast<double>(others);
}

// How far `line` is indented, a tab to the next multiple of 8 columns.
std::size_t indentOf(const std::string& line)
{
    std::size_t columns = 0;
    for (const char c : line) {
        if (c == ' ') {
            columns++;
        } else if (c == '\t') {
            columns = columns / 8 * 8 + 8;
        } else {
            break;
        }
    }
    return columns;
}

// Whether the last of the entry's `lines` (from `first` on, without blank lines at the end)
// is a name set apart, as some collections sign their entries instead of with a dash: indented
// by 8 columns or more, further than any other line, a few words that start with a capital
// and end without a sentence's end, after at least one line of text.
bool isIndentedName(const std::vector<std::string>& lines, std::size_t first)
{
    if (lines.size() < first + 2) {
        return false;
    }
    const std::string& last = lines.back();
    const std::size_t indent = indentOf(last);
    for (std::size_t at = first; at + 1 < lines.size(); at++) {
        if (indentOf(lines[at]) >= indent) {
            return false;
        }
    }
    const std::string name = withoutLeadingBlanks(last);
    const auto words = std::count(name.begin(), name.end(), ' ') + 1;
    const char end = name.back();
    const bool capital = (name[0] >= 'A' && name[0] <= 'Z') ||
                         static_cast<unsigned char>(name[0]) >= 0x80; // a letter of another script
    // Text, not a drawing: the name and the lines above it mostly letters.
    std::string above;
    for (std::size_t at = first; at + 1 < lines.size(); at++) {
        above += lines[at];
    }
    // Not the answer to a line that asks for one ("MIPS:", "...he said:"), nor the end of a
    // quotation or a bracket, nor a word in capitals.
    const std::string before = withoutTrailingBlanks(lines[lines.size() - 2]);
    const bool ends = std::isalnum(static_cast<unsigned char>(end)) || end == ')' ||
                      static_cast<unsigned char>(end) >= 0x80;
    const bool lowercase = std::any_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
    });
    return indent >= 8 && words <= 5 && name.size() >= 2 && name.size() <= 40 && capital && ends &&
           lowercase && (before.empty() || before.back() != ':') && lettersIn(name) >= 0.75 &&
           lettersIn(above) >= 0.6;
}

// A line of the saying as the box shows it best: without the blanks that indent it, whose
// width a window and a terminal count differently, and with each tab a space.
std::string sayingLine(const std::string& line)
{
    std::string text = withoutLeadingBlanks(line);
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// One fortune as a saying and an author: its lines without the blanks that end them, and
// without empty lines around it. An attribution is the last line that starts with a dash,
// with the indented lines after it that continue it.
bool entryOf(std::vector<std::string> lines, Entry& entry)
{
    for (std::string& line : lines) {
        line = withoutTrailingBlanks(line);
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
    // Several lines that start with a dash are dialogue, not an attribution.
    const bool dialogue =
        std::count_if(lines.begin() + static_cast<long>(first), lines.end(), startsWithDash) > 1;
    for (std::size_t at = lines.size(); !dialogue && at-- > first + 1;) {
        if (startsWithDash(lines[at]) && !attribution(lines[at]).empty()) {
            entry.author = {attribution(lines[at])};
            for (std::size_t next = at + 1; next < lines.size(); next++) {
                entry.author.push_back(withoutLeadingBlanks(lines[next]));
            }
            sayingEnd = at;
            break;
        }
        if (lines[at].find_first_of(" \t") != 0) {
            break; // neither an attribution nor a line that continues one
        }
    }
    if (entry.author.empty() && !dialogue && isIndentedName(lines, first)) {
        entry.author = {withoutLeadingBlanks(lines.back())};
        sayingEnd = lines.size() - 1;
    }
    while (lines[sayingEnd - 1].empty()) {
        sayingEnd--;
    }
    entry.saying.clear();
    for (std::size_t at = first; at < sayingEnd; at++) {
        entry.saying.push_back(sayingLine(lines[at]));
    }
    return true;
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
        if (line->find('\x1A') != std::string::npos) {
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

// An entry of the input, where it starts, and, when it is left out, why.
struct Fortune {
    Entry entry;
    std::size_t file; // of the files named
    int line;         // where its text starts in the file
    Reason reason = REASONS;
};

// The fortunes of the file `file`, whose bytes are `bytes`: those that qotd can show whole into
// `fortunes`, the others into `dropped`.
void readFortunes(const std::string& bytes, std::size_t file, std::vector<Fortune>& fortunes,
                  std::vector<Fortune>& dropped)
{
    std::vector<std::string> lines = linesOf(bytes);
    lines.push_back("%"); // the last fortune ends with the file
    std::vector<std::string> text;
    int start = 0; // the line of the fortune's first line with text
    for (std::size_t at = 0; at < lines.size(); at++) {
        if (withoutTrailingBlanks(lines[at]) != "%") {
            if (start == 0 && !withoutLeadingBlanks(lines[at]).empty()) {
                start = static_cast<int>(at) + 1;
            }
            text.push_back(lines[at]);
            continue;
        }
        Fortune fortune{{}, file, start};
        if (entryOf(text, fortune.entry)) {
            fortune.reason = reasonToLeaveOut(fortune.entry);
            (fortune.reason == REASONS ? fortunes : dropped).push_back(fortune);
        }
        text.clear();
        start = 0;
    }
}

// At most `most` of `fortunes`, spread evenly over all of them, so that every file keeps its
// share; the others go to `dropped`, as too many.
std::vector<Fortune> spreadOver(const std::vector<Fortune>& fortunes, std::size_t most,
                                std::vector<Fortune>& dropped)
{
    if (fortunes.size() <= most) {
        return fortunes;
    }
    std::vector<Fortune> kept;
    const std::size_t all = fortunes.size();
    for (std::size_t k = 0; k < all; k++) {
        // The k-th keeps a place when the share of places taken so far grows past a whole one.
        const std::size_t before = (k * most + all - 1) / all;
        const std::size_t after = ((k + 1) * most + all - 1) / all;
        if (after > before) {
            kept.push_back(fortunes[k]);
        } else {
            dropped.push_back(fortunes[k]);
            dropped.back().reason = TOO_MANY;
        }
    }
    return kept;
}

// Does what the command line asks; returns the exit status.
int import(int argc, char** argv)
{
    std::vector<std::string> files;
    std::string output; // the file to write, or empty for standard output
    bool decodeRot13 = false;
    bool verbose = false;
    std::string encoding; // of the files, when given
    bool optionsEnded = false;
    for (int k = 1; k < argc; k++) {
        const std::string arg = argv[k];
        if (!optionsEnded && quotefile::answeredCommonOption(arg, "qotd-import", USAGE, HELP)) {
            return 0;
        }
        if (!optionsEnded && (arg == "-o" || arg == "--output")) {
            if (k + 1 == argc || argv[k + 1][0] == '\0') {
                std::fprintf(stderr, "qotd-import: %s needs the name of a file\n%s", arg.c_str(),
                             USAGE);
                return FAILED;
            }
            output = argv[++k];
        } else if (!optionsEnded && arg.rfind("--from-code=", 0) == 0 && arg.size() > 12) {
            encoding = arg.substr(12);
        } else if (!optionsEnded && arg == "--rot13") {
            decodeRot13 = true;
        } else if (!optionsEnded && (arg == "-v" || arg == "--verbose")) {
            verbose = true;
        } else if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "qotd-import: unknown option %s\n%s", arg.c_str(), USAGE);
            return FAILED;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        files.push_back("-");
    }

    std::vector<Fortune> fortunes; // every entry that qotd can show whole, in input order
    std::vector<Fortune> dropped;  // and every other, with why
    int escapes = 0;
    std::vector<std::string> crLineEnds; // the files whose lines end in CR alone
    std::vector<std::string> notUtf8;    // and those read as Windows-1252
    for (std::size_t file = 0; file < files.size(); file++) {
        const char* name = files[file] == "-" ? "standard input" : files[file].c_str();
        std::string bytes;
        if (!quotefile::readInput(files[file], bytes)) {
            std::fprintf(stderr, "qotd-import: cannot read %s: %s\n", name,
                         quotefile::systemErrorText().c_str());
            return FAILED;
        }
        std::string reason;
        if (!encoding.empty() && !quotefile::toUtf8(encoding, bytes, reason)) {
            std::fprintf(stderr, "qotd-import: cannot read %s as %s: %s\n", name, encoding.c_str(),
                         reason.c_str());
            return FAILED;
        }
        if (quotefile::isUtf16(bytes)) {
            std::fprintf(stderr,
                         "qotd-import: %s is in UTF-16, which qotd cannot read: convert it to "
                         "UTF-8 first (iconv -f UTF-16 -t UTF-8)\n",
                         name);
            return FAILED;
        }
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            bytes.erase(0, 3); // a byte-order mark, which is no text
        }
        if (bytes.find('\n') == std::string::npos && bytes.find('\r') != std::string::npos) {
            std::replace(bytes.begin(), bytes.end(), '\r', '\n'); // an old Mac's line ends
            crLineEnds.push_back(name);
        }
        bytes = withoutEscapes(bytes, escapes);
        if (encoding.empty() && !isUtf8(bytes)) {
            notUtf8.push_back(name);
        }
        if (decodeRot13) {
            bytes = rot13(bytes);
        }
        readFortunes(bytes, file, fortunes, dropped);
    }
    const std::vector<Fortune> kept = spreadOver(fortunes, LARGEST_COUNT, dropped);

    int leftOut[REASONS] = {};
    for (const Fortune& fortune : dropped) {
        leftOut[fortune.reason]++;
    }
    int left = 0;
    std::string why;
    for (int reason = 0; reason < REASONS; reason++) {
        if (leftOut[reason] > 0) {
            why += (left == 0 ? ": " : ", ") + std::to_string(leftOut[reason]) + " " +
                   REASON_TEXTS[reason];
            left += leftOut[reason];
        }
    }
    for (const std::string& file : crLineEnds) {
        why += "; the lines of " + file + " end in CR alone, and were read so";
    }
    for (const std::string& file : notUtf8) {
        why += "; " + file +
               " is not UTF-8 and was read as Windows-1252 (give its encoding with "
               "--from-code=ENCODING if it is another)";
    }
    if (escapes > 0) {
        why += "; " + std::to_string(escapes) +
               (escapes == 1 ? " escape sequence removed" : " escape sequences removed");
    }
    const auto summary = [&] {
        if (verbose) {
            std::sort(dropped.begin(), dropped.end(), [](const Fortune& a, const Fortune& b) {
                return a.file != b.file ? a.file < b.file : a.line < b.line;
            });
            for (const Fortune& fortune : dropped) {
                std::fprintf(stderr, "%s:%d: left out: %s\n", files[fortune.file].c_str(),
                             fortune.line, REASON_TEXTS[fortune.reason]);
            }
        }
        std::fprintf(stderr, "qotd-import: %zu %s kept, %d left out%s\n", kept.size(),
                     kept.size() == 1 ? "entry" : "entries", left, why.c_str());
        for (std::size_t file = 0; files.size() > 1 && file < files.size(); file++) {
            const auto from = [&](const std::vector<Fortune>& list) {
                return std::count_if(list.begin(), list.end(),
                                     [&](const Fortune& f) { return f.file == file; });
            };
            std::fprintf(stderr, "qotd-import: %s: %ld kept, %ld left out\n", files[file].c_str(),
                         static_cast<long>(from(kept)), static_cast<long>(from(dropped)));
        }
    };
    if (kept.empty()) {
        summary();
        return quotefile::finishOutput("qotd-import", 1); // nothing to write, nothing written
    }
    std::string quotes = std::to_string(kept.size()) + "\n";
    for (const Fortune& fortune : kept) {
        quotes += joined(fortune.entry.saying) + "\n" + joined(fortune.entry.author) + "\n";
    }
    // The summary only once the quote file is written.
    if (!output.empty()) {
        if (!quotefile::replaceFile(output, quotes)) {
            std::fprintf(stderr, "qotd-import: cannot write %s: %s\n", output.c_str(),
                         quotefile::systemErrorText().c_str());
            return FAILED;
        }
        summary();
        return quotefile::finishOutput("qotd-import", 0);
    }
    std::fwrite(quotes.data(), 1, quotes.size(), stdout);
    if (quotefile::finishOutput("qotd-import", 0) != 0) {
        return FAILED;
    }
    summary();
    return quotefile::finishOutput("qotd-import", 0);
}

} // namespace

int main(int argc, char** argv)
{
    return quotefile::runTool("qotd-import", import, argc, argv);
}
