// Fortune files (entries between lines holding "%") read into entries for a quote file: each
// fortune as a saying and an author, as its author meant them, and left out when qotd could
// not show it whole. qotd-import reads its files with it, and the fuzz target its input.
#pragma once

#include "text_stream.h"

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace quotefile {

/// Why an entry is left out, in the order they are looked for and listed.
enum Reason {
    TOO_LONG,
    HOLDS_HASH,
    HOLDS_CTRL_Z,
    HOLDS_CR,
    HOLDS_UNSHOWN,
    DUPLICATE,
    TOO_MANY,
    REASONS
};

/// How each reason is told: "2 longer than 253 bytes".
extern const char* const REASON_TEXTS[REASONS];

/// How the fortune files are read.
struct ReadOptions {
    std::string encoding; ///< of the files, when given; else UTF-8 or Windows-1252
    bool decodeRot13 = false;
    bool keepHash = false; ///< each "#" written as "\u266F", so that its entry is kept
};

/// What reading a file found out about it as a whole.
struct FileFacts {
    bool utf16 = false;      ///< then it was not read
    bool crLineEnds = false; ///< its lines end in CR alone
    bool notUtf8 = false;    ///< it was read as Windows-1252, and converted to UTF-8
    int escapes = 0;         ///< escape sequences removed
    int hashes = 0;          ///< "#" written as a look-alike
    bool quoteFile = false;  ///< it was read as a quote file, its entries as qotd reads them
    std::string error;       ///< why it could not be read, after "cannot read FILE", or empty
};

/// A fortune's lines, as the saying's and the author's.
struct Entry {
    std::vector<std::string> saying;
    std::vector<std::string> author;
};

/// A fortune kept for the quote file, as its two lines, and where it starts.
struct Kept {
    std::string saying;
    std::string author;
    std::size_t file; ///< of the files read
    int line;
};

/// Where a fortune left out starts, and why it was.
struct LeftOut {
    std::size_t file;
    int line;
    Reason reason;
};

/// The fortunes of a run: those that qotd can show, as an even sample of at most twice the
/// entries a count can name, and how many of each file were left out and why, with where when
/// asked. Every stride-th fortune that can be shown is kept; when twice the most are kept,
/// every second of them goes and the stride doubles, so that the memory they take is bounded
/// and they stay an even sample of all.
class Fortunes {
  public:
    Fortunes(std::size_t files, bool listLeftOut);

    /// Takes a fortune of `file` that starts at `line`: `entry`, or null for one too long to
    /// keep. One with the saying and the author of one taken before is left out.
    void add(const Entry* entry, std::size_t file, int line);

    /// The fortunes for the quote file, in the order they came: at most 32767, spread evenly
    /// over all that qotd can show; the others are left out as too many. Called once, at the
    /// end.
    const std::vector<Kept>& keep();

    /// Of the fortunes of `file`, how many were read.
    int readFrom(std::size_t file) const { return read_[file]; }
    /// How many were left out for `reason`.
    int leftOutFor(Reason reason) const { return leftOut_[reason]; }
    /// Where each left out is, by file and line, once they are kept; when asked to list them.
    const std::vector<LeftOut>& places() const { return places_; }

  private:
    void leaveOut(const LeftOut& place);

    std::vector<int> read_; // of each file
    bool listLeftOut_;
    int leftOut_[REASONS] = {};
    std::vector<LeftOut> places_;
    std::vector<LeftOut> showable_; // when listing, to tell those too many
    std::vector<Kept> sample_;
    // The hash of each showable entry's saying and author, to tell one seen before, where a
    // wrong match between two of 100,000 entries has odds of about 1 in 4 billion.
    std::unordered_set<std::size_t> seen_;
    long long showableCount_ = 0;
    long long stride_ = 1;
};

/// Reads the fortune file (or the quote file) `source`, the `file`-th of the run, into
/// `fortunes`; returns what it found about the file. A line or a fortune longer than 64 KiB
/// is left out as too long without being kept whole.
FileFacts readFortuneFile(platform::ByteSource& source, std::size_t file,
                          const ReadOptions& options, Fortunes& fortunes);

/// Why fortune files cannot be read line by line in `encoding`, or empty when they can: a line
/// feed and "%" must be the bytes they are in ASCII.
std::string encodingProblem(const std::string& encoding);

/// The quote file of `kept`: the count, then each entry's saying and author.
std::string quoteFileOf(const std::vector<Kept>& kept);

} // namespace quotefile
