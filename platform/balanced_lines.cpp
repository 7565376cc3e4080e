// Balancing a paragraph's lines: a search over widths, the box's setting told at each.
#include "balanced_lines.h"

namespace platform {

namespace {
// How many narrower widths are tried, down to half the balanced width, to bring a second word
// down to a last line of one.
constexpr int WIDOW_STEPS = 8;
} // namespace

Balance balancedWidth(int widest, int narrowest, const std::function<LinesAtWidth(int)>& setAt)
{
    const LinesAtWidth full = setAt(widest);
    if (full.lines < 2) {
        return {widest, false};
    }
    // The narrowest width that keeps as few lines: wider than tooNarrow, at most wideEnough.
    int tooNarrow = narrowest - 1;
    int wideEnough = widest;
    while (wideEnough - tooNarrow > 1) {
        const int width = tooNarrow + (wideEnough - tooNarrow) / 2;
        if (setAt(width).lines > full.lines) {
            tooNarrow = width;
        } else {
            wideEnough = width;
        }
    }
    const LinesAtWidth balanced = setAt(wideEnough);
    for (int step = 1; balanced.endsInOneWord && step <= WIDOW_STEPS; step++) {
        const int width = wideEnough - wideEnough * step / (2 * WIDOW_STEPS);
        if (width < narrowest) {
            break;
        }
        const LinesAtWidth narrower = setAt(width);
        if (!narrower.endsInOneWord && narrower.lines <= full.lines + 1) {
            return {width, false};
        }
    }
    return {wideEnough, balanced.endsInOneWord};
}

} // namespace platform
