/*
 * Scales the paper to the preview box and places the page on the resulting sheet with the same
 * scale.
 */
#include "output/PreviewSheet.h"

#include <algorithm>

std::optional<PreviewSheet> LayOutPreviewSheet(int width, int height, int paperWidth, int paperHeight,
                                               const PrintPrefs& prefs)
{
    if (paperWidth <= 0 || paperHeight <= 0) return std::nullopt;
    const double w = width, h = height, pw = paperWidth, ph = paperHeight;
    // Pixels per millimetre: a 440 x 614 box and 210 x 297 paper give 2. A side of 20 pixels or
    // less leaves nothing to draw.
    const double s = std::min((w - 20) / pw, (h - 20) / ph);
    if (s <= 0) return std::nullopt;
    PreviewSheet r;
    r.Sheet = TRect(int((w - pw * s) / 2), int((h - ph * s) / 2), int((pw * s + w) / 2), int((ph * s + h) / 2));
    const double left = r.Sheet.left, top = r.Sheet.top;
    r.Page = TRect(int(left + prefs.PageLeft * s), int(top + prefs.PageTop * s),
                   int(left + (double(prefs.PageLeft) + prefs.PageWidth) * s),
                   int(top + (double(prefs.PageTop) + prefs.PageHeight) * s));
    return r;
}
