// How a line of a quotation reads to a person: the rules by which qotd-check and qotd-import
// tell a name from a sentence, a drawing from text, and prose filled to a column from lines
// broken on purpose. Each threshold is a named constant with its reason, so that a reader can
// change it; every length is in characters or columns, never in bytes.
#pragma once

#include <string>
#include <vector>

namespace quotefile {

// --- Lengths, as a reader counts them ----------------------------------------------------

/// Characters: one for each UTF-8 character, and one for each byte that is not UTF-8.
int charactersIn(const std::string& text);

/// Columns in a monospaced setting: two for each wide East Asian character, one for others.
int columnsOf(const std::string& text);

/// Words: the runs of characters between spaces.
int wordsIn(const std::string& text);

/// How far `line` is indented, in columns: a tab to the next multiple of 8.
int indentOf(const std::string& line);

// --- Sentences and names -------------------------------------------------------------------

/// A name takes at most a person's names and a title or two: "Sir Arthur Conan Doyle".
constexpr int NAME_MOST_WORDS = 5;
/// ... and at most as many characters as a long name with its title.
constexpr int NAME_MOST_CHARACTERS = 40;
/// A line longer than this is a saying, whatever it ends with: no name is that long.
constexpr int SAYING_LEAST_CHARACTERS = 80;
/// A sentence of at least this many words is a saying; a short one ("Know thyself.") could
/// be either.
constexpr int SENTENCE_LEAST_WORDS = 4;

/// Whether `text` ends as a sentence does (".", "!", "?", "…" or their CJK forms), closing
/// quotation marks and brackets aside.
bool endsASentence(const std::string& text);

/// Whether `text` ends as a clause does, after which the sentence goes on (",", ";", ":" or
/// their CJK forms).
bool endsAClause(const std::string& text);

/// Whether `text` reads as a saying: a sentence of a few words at least (or of one, in a
/// script written without spaces), a clause that goes on, or longer than any name.
bool looksLikeSaying(const std::string& text);

/// Whether `text` reads as a name: not as a saying, a few words, no longer than a name, and no
/// sentence's end.
/// "Aristotle of Stagira" and "Ἀριστοτέλης ὁ Σταγειρίτης" alike.
bool looksLikeName(const std::string& text);

/// Whether `second` reads as going on with the sentence that `first` leaves open: `first`
/// ends without a sentence's end, and either ends a clause or `second` starts with a small
/// letter ("Wer rastet," / "der rostet."). The halves of a quotation split over two lines.
bool continuesTheSentence(const std::string& first, const std::string& second);

/// Whether `text` holds a number alone, as a quote file's first line does.
bool isANumberAlone(const std::string& text);

// --- Drawings --------------------------------------------------------------------------------

/// Text is mostly letters and digits: a line of which less than this share is (blanks aside)
/// is a drawing, such as "~~~~ (@) ~~~~" or a row of a picture.
constexpr double TEXT_LEAST_LETTERS = 0.6;

/// How much of `text`, blanks aside, is letters and digits: 0 to 1. A character of another
/// script counts as a letter, box-drawing characters and blocks do not.
double lettersIn(const std::string& text);

// --- Prose and verse ---------------------------------------------------------------------------

/// An editor fills prose to a column of 60 to 85: a paragraph whose widest line is narrower
/// than this is verse, a list or a short saying, and keeps its lines.
constexpr int FILLED_LEAST_COLUMNS = 56;
/// An editor breaks a line where the next word would pass its fill column, which can lie a
/// little beyond the widest line it made: a line this close to the widest, with its next
/// word, was broken by the editor.
constexpr int FILL_SLACK = 8;
/// No editor fills wider than this (the Russian collections are filled to 85): a longer line
/// was written as one, and the break after it is the author's.
constexpr int FILLED_MOST_COLUMNS = 90;

/// Whether `paragraph` reads as verse: every line but the last ends with a mark that ends a
/// clause or a sentence, and every line after the first starts with a capital letter, as
/// lines of verse do and lines of prose only where a sentence happens to end at the margin.
bool isVerse(const std::vector<std::string>& paragraph);

/// Whether `line` is set in columns, as a table or two poems side by side are: a run of at
/// least COLUMN_GAP blanks, or a tab, between its words (after an item's mark or a speaker's
/// name, which blanks only set apart).
constexpr int COLUMN_GAP = 3;
bool isInColumns(const std::string& line);

/// Whether a line that starts this way begins something of its own, whose break before it the
/// author meant: a line of dialogue ("- Who?", "A: Who?"), an item of a list ("* ", "2. ").
bool startsAnItem(const std::string& line);

/// The lines of a paragraph (no blank line among them, indents kept) as the box should set
/// them: where an editor filled the text to a column, the lines it broke there are joined,
/// so that the box's own measure sets them; lines broken short on purpose (verse, lists,
/// dialogue, lines set apart by their indent, columns, drawings) keep their breaks. Indents and the
/// blanks at the ends are removed, and each tab is a space.
std::vector<std::string> reflowed(const std::vector<std::string>& paragraph);

} // namespace quotefile
