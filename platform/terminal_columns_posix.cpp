// The terminal box's columns on POSIX systems: a UTF-8 terminal's, as wcwidth counts them,
// and the text wrapped to fit them.
#include "balanced_lines.h"
#include "display_text.h"
#include "message_box_terminal.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <langinfo.h>
#include <new>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

// A tab's stops.
constexpr int TAB_COLUMNS = 8;

// Whether `out` is a terminal that shows UTF-8, whose columns are then known: asked once for
// each stream a run writes boxes to, since a tool may write thousands.
bool isUtf8Terminal(std::FILE* out)
{
    static std::FILE* asked = nullptr;
    static bool answer = false;
    if (out != asked) {
        asked = out;
        answer = isatty(fileno(out)) == 1 && std::setlocale(LC_CTYPE, "") != nullptr &&
                 std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    }
    return answer;
}

// One character of a line as a reader sees it: a character with the marks, joiners, variation
// selectors and skin-tone modifiers that go with it, or a flag's two regional indicators; its
// bytes, and the columns a terminal draws it in.
struct Cluster {
    std::size_t start;
    std::size_t length;
    int columns;
    char32_t first; // the character it starts with
};

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// The clusters of `line`, which is well-formed UTF-8 (displayText). Widths are wcwidth's for
// the first character (East Asian wide characters and emoji two, marks none), as terminals
// draw them: what joins on takes no column of its own, and an emoji selector (U+FE0F) makes a
// narrow symbol two.
std::vector<Cluster> clustersOf(const std::string& line)
{
    std::vector<Cluster> clusters;
    bool afterJoiner = false;
    for (std::size_t at = 0; at < line.size();) {
        const ShownCharacter character = shownCharacter(line.c_str() + at);
        const char32_t c = character.read;
        const auto length = static_cast<std::size_t>(character.length);
        const int width = wcwidth(static_cast<wchar_t>(c));
        const bool joins = !clusters.empty() &&
                           (width == 0 || afterJoiner || (c >= 0x1F3FB && c <= 0x1F3FF) ||
                            (isRegionalIndicator(c) && isRegionalIndicator(clusters.back().first) &&
                             clusters.back().length == 4));
        if (joins) {
            Cluster& last = clusters.back();
            last.length += length;
            if (c == 0xFE0F && last.columns == 1) {
                last.columns = 2;
            }
        } else {
            clusters.push_back({at, length, std::max(width, 0), c});
        }
        afterJoiner = c == 0x200D;
        at += length;
    }
    return clusters;
}

// The columns a terminal gives `line`.
int columns(const std::string& line)
{
    int width = 0;
    for (const Cluster& cluster : clustersOf(line)) {
        width += cluster.columns;
    }
    return width;
}

// `line` with each tab turned into the spaces up to the next multiple of 8 columns, as a
// terminal shows it from the line's start: centred, a tab would move with the line.
std::string withTabsExpanded(const std::string& line)
{
    if (line.find('\t') == std::string::npos) {
        return line;
    }
    std::string expanded;
    int column = 0;
    for (std::size_t at = 0, start = 0; at <= line.size(); at++) {
        if (at == line.size() || line[at] == '\t') {
            const std::string run = line.substr(start, at - start);
            expanded += run;
            column += columns(run);
            if (at < line.size()) {
                const int next = (column / TAB_COLUMNS + 1) * TAB_COLUMNS;
                expanded.append(static_cast<std::size_t>(next - column), ' ');
                column = next;
            }
            start = at + 1;
        }
    }
    return expanded;
}

// Punctuation that a line never starts with, and punctuation it never ends with, in CJK text
// and after it (the line breaking rules' closing and opening classes, as far as quotations
// use them).
constexpr char32_t CLOSING[] = {U'\u3001', U'\u3002', U'\uFF0C', U'\uFF0E', U'\uFF09', U'\u300D',
                                U'\u300F', U'\u3011', U'\u3015', U'\u3009', U'\u300B', U'\uFF01',
                                U'\uFF1F', U'\uFF1A', U'\uFF1B', U'\u2026', U'\u30FC', ',',
                                '.',       '!',       '?',       ':',       ';',       ')',
                                ']',       '}',       '"',       '\''};
constexpr char32_t OPENING[] = {U'\uFF08', U'\u300C', U'\u300E', U'\u3010', U'\u3014',
                                U'\u3008', U'\u300A', '(',       '[',       '{'};

bool isIn(char32_t c, const char32_t* set, std::size_t size)
{
    return std::find(set, set + size, c) != set + size;
}

bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

// Whether a line may break between clusters `before` and `after`, neither a space: between
// wide characters (ideographs, emoji) and what is next to them, except before closing or after
// opening punctuation; after a hyphen or a slash, except before a digit ("-5", "1/2").
bool breaksBetween(const Cluster& before, const Cluster& after)
{
    if (isIn(after.first, CLOSING, std::size(CLOSING)) ||
        isIn(before.first, OPENING, std::size(OPENING))) {
        return false;
    }
    if (before.columns == 2 || after.columns == 2) {
        return true;
    }
    return (before.first == '-' || before.first == '/') && !isDigit(after.first);
}

// How many columns an open line must have left for a word wider than any line to start on it:
// a few letters and the hyphen.
constexpr int ROOM_TO_START_A_CUT_WORD = 4;

// A piece of a paragraph between the places where it may break: clusters [first, end) of it,
// their columns, and whether spaces follow it (set as one space within a line).
struct Piece {
    std::size_t first;
    std::size_t end;
    int columns;
    bool spaceAfter;
};

// One line as set: clusters [first, end) of the paragraph, with a space wherever a piece that
// spaces follow ends inside it, and a hyphen at its end where a word was cut.
struct SetLine {
    std::size_t first;
    std::size_t end;
    int columns;
    bool hyphen;
};

// A line as the terminal shows it, and the columns it takes.
struct ShownLine {
    std::string text;
    int columns;
};

// A paragraph to set in lines of columns.
class Paragraph {
  public:
    explicit Paragraph(const std::string& text) : text_(text), clusters_(clustersOf(text))
    {
        for (std::size_t k = 0; k < clusters_.size(); k++) {
            if (clusters_[k].first == ' ') {
                if (!pieces_.empty()) {
                    pieces_.back().spaceAfter = true;
                }
                continue;
            }
            const bool starts = pieces_.empty() || pieces_.back().spaceAfter ||
                                breaksBetween(clusters_[k - 1], clusters_[k]);
            if (starts) {
                pieces_.push_back({k, k, 0, false});
            }
            pieces_.back().end = k + 1;
            pieces_.back().columns += clusters_[k].columns;
        }
    }

    // The widest piece, in columns.
    int widestPiece() const
    {
        int widest = 0;
        for (const Piece& piece : pieces_) {
            widest = std::max(widest, piece.columns);
        }
        return widest;
    }

    // The paragraph set in lines of at most `width` columns, each as full as it can be: broken
    // between pieces, and a piece wider than the line where the line is full, with a hyphen
    // added where the cut falls between letters. Each cluster is looked at a few times at most,
    // so this takes time in step with the length.
    std::vector<SetLine> setInLines(int width) const
    {
        std::vector<SetLine> lines;
        bool lineOpen = false;
        bool spaceBefore = false;
        for (const Piece& piece : pieces_) {
            const int joined = (spaceBefore ? 1 : 0) + piece.columns;
            if (lineOpen && lines.back().columns + joined <= width) {
                lines.back().end = piece.end;
                lines.back().columns += joined;
            } else if (piece.columns <= width) {
                lines.push_back({piece.first, piece.end, piece.columns, false});
            } else {
                cutIntoLines(piece, width, lines, lineOpen, spaceBefore);
            }
            lineOpen = true;
            spaceBefore = piece.spaceAfter;
        }
        if (lines.empty()) {
            lines.push_back({0, 0, 0, false}); // an empty line is still a line
        }
        return lines;
    }

    // Whether `line` is one piece, or part of one.
    bool isOnePiece(const SetLine& line) const
    {
        const auto piece = std::find_if(pieces_.begin(), pieces_.end(),
                                        [&](const Piece& p) { return p.end > line.first; });
        return piece != pieces_.end() && piece->end >= line.end;
    }

    // Moves the last piece of the line before the last down to the last, when the last line
    // then still fits `width`; the line before keeps at least one piece.
    void moveLastPieceDown(std::vector<SetLine>& lines, int width) const
    {
        SetLine& before = lines[lines.size() - 2];
        SetLine& last = lines.back();
        const auto piece = std::find_if(pieces_.rbegin(), pieces_.rend(), [&](const Piece& p) {
            return p.first >= before.first && p.end <= before.end;
        });
        if (piece == pieces_.rend() || piece->end != before.end || piece->first == before.first) {
            return;
        }
        const int moved = piece->columns + (piece->spaceAfter ? 1 : 0) + last.columns;
        if (moved > width) {
            return;
        }
        const Piece& previous = *(piece + 1);
        before.end = previous.end;
        before.columns -= piece->columns + (previous.spaceAfter ? 1 : 0);
        last.first = piece->first;
        last.columns = moved;
    }

    // The text of `line`: its clusters, a space where spaces were, a hyphen where cut.
    std::string textOf(const SetLine& line) const
    {
        std::string text;
        for (std::size_t k = line.first; k < line.end; k++) {
            const Cluster& cluster = clusters_[k];
            if (cluster.first == ' ') {
                if (!text.empty() && text.back() != ' ' && k + 1 < line.end) {
                    text += ' ';
                }
                continue;
            }
            text.append(text_, cluster.start, cluster.length);
        }
        return line.hyphen ? text + '-' : text;
    }

  private:
    // Cuts `piece`, wider than `width`, into full lines, starting on the open last line of
    // `lines` (after a space when `spaceBefore`) where a few columns are left there, so that no
    // word is left alone before it; the last part stays open for the pieces after it.
    void cutIntoLines(const Piece& piece, int width, std::vector<SetLine>& lines, bool lineOpen,
                      bool spaceBefore) const
    {
        const int space = spaceBefore ? 1 : 0;
        bool continuing =
            lineOpen && width - lines.back().columns - space >= ROOM_TO_START_A_CUT_WORD;
        std::size_t first = piece.first;
        int left = piece.columns;
        for (int room = continuing ? width - lines.back().columns - space : width; left > room;
             room = width) {
            std::size_t end = first;
            int taken = 0;
            while (end < piece.end && taken + clusters_[end].columns <= room) {
                taken += clusters_[end++].columns;
            }
            if (end == first && continuing) { // not even one character fits: a line of its own
                continuing = false;
                continue;
            }
            if (end == first) { // one character wider than the line: a line of its own
                taken = clusters_[end++].columns;
            }
            bool hyphen = false;
            if (end < piece.end && end - first > 1 && isLetter(end - 1) && isLetter(end)) {
                if (taken + 1 > room) { // the hyphen takes the last column
                    taken -= clusters_[--end].columns;
                }
                hyphen = isLetter(end - 1);
            }
            if (continuing) {
                SetLine& open = lines.back();
                open.end = end;
                open.columns += space + taken + (hyphen ? 1 : 0);
                open.hyphen = hyphen;
                continuing = false;
            } else {
                lines.push_back({first, end, taken + (hyphen ? 1 : 0), hyphen});
            }
            left -= taken;
            first = end;
        }
        if (first < piece.end) {
            lines.push_back({first, piece.end, left, false});
        }
    }

    bool isLetter(std::size_t cluster) const
    {
        return std::iswalnum(static_cast<wint_t>(clusters_[cluster].first)) != 0;
    }

    const std::string& text_;
    std::vector<Cluster> clusters_;
    std::vector<Piece> pieces_;
};

// `line` in balanced lines of at most `width` columns (balancedWidth), with no word alone on
// the last line where the line before can give it one.
std::vector<ShownLine> balancedLines(const std::string& line, int width)
{
    const Paragraph paragraph(line);
    const auto linesAt = [&](int columns) {
        const std::vector<SetLine> lines = paragraph.setInLines(columns);
        return LinesAtWidth{static_cast<int>(lines.size()),
                            lines.size() > 1 && paragraph.isOnePiece(lines.back())};
    };
    const Balance balance =
        balancedWidth(width, std::min(std::max(paragraph.widestPiece(), 1), width), linesAt);
    std::vector<SetLine> lines = paragraph.setInLines(balance.width);
    if (balance.loneLastWord) {
        paragraph.moveLastPieceDown(lines, width);
    }
    std::vector<ShownLine> shown;
    for (const SetLine& set : lines) {
        shown.push_back({paragraph.textOf(set), set.columns});
    }
    return shown;
}

// The columns the text may take: the terminal's, or as COLUMNS says, and no more than a line of
// reading text holds.
int widthOf(std::FILE* out)
{
    winsize size{};
    int width = 0;
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        width = size.ws_col;
    } else if (const char* columnsSet = std::getenv("COLUMNS")) {
        width = std::atoi(columnsSet);
    }
    // A column a character of reading text.
    return width > 0 ? std::min(width, MEASURE_IN_CHARACTERS) : MEASURE_IN_CHARACTERS;
}

// The drawn lines, each longer than `width` columns set in balanced lines within it, then each
// centred against the widest by its columns, as the window centres them by their width in its
// font.
std::string centredByColumns(const std::string& drawn, int width)
{
    std::vector<ShownLine> lines;
    std::size_t start = 0;
    for (std::size_t end = 0; end != std::string::npos; start = end + 1) {
        end = drawn.find('\n', start);
        const std::string line = withTabsExpanded(drawn.substr(start, end - start));
        const int lineColumns = columns(line);
        if (lineColumns > width) {
            for (ShownLine& set : balancedLines(line, width)) {
                lines.push_back(std::move(set));
            }
        } else {
            lines.push_back({line, lineColumns});
        }
    }
    int widest = 0;
    for (const ShownLine& line : lines) {
        widest = std::max(widest, line.columns);
    }
    std::string centred;
    for (const ShownLine& line : lines) {
        if (!line.text.empty()) {
            centred.append(static_cast<std::size_t>((widest - line.columns) / 2), ' ');
        }
        centred += line.text + '\n';
    }
    return centred;
}

} // namespace

bool centredForTerminal(std::FILE* out, const char* text, std::string& centred)
{
    if (!isUtf8Terminal(out)) {
        return false;
    }
    // Centring takes memory; with none left the box is still shown, as the text is laid out.
    try {
        centred = centredByColumns(withAuthorSetApart(drawnText(text)), widthOf(out));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace platform
