// The one rule both boxes set a paragraph by: as few lines as the measure allows, all of about
// the same length, and no word left alone on the last line.
#pragma once

#include <functional>

namespace platform {

/// How a paragraph comes out set at one width, as far as balancing it needs to know.
struct LinesAtWidth {
    int lines;          ///< how many lines it takes
    bool endsInOneWord; ///< whether its last line is one word alone under the others
};

/// The width a paragraph is best set at, and whether its last line is still one word alone,
/// which the box mends by bringing the last word of the line before down to it.
struct Balance {
    int width;
    bool loneLastWord;
};

/// Balances a paragraph that `setAt` sets at any width, in the box's own unit (pixels or
/// columns), no wider than `widest`: the narrowest width that keeps the number of lines it
/// takes at `widest`, never narrower than `narrowest` (its widest word that fits, so that no
/// such word is broken); where that leaves one word alone on the last line, a somewhat
/// narrower width (down to half) that brings another word down to it, as a typesetter would.
Balance balancedWidth(int widest, int narrowest, const std::function<LinesAtWidth(int)>& setAt);

} // namespace platform
