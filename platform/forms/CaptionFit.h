#pragma once
// A window grows to its captions. Windows place their controls at fixed
// positions made for English; a longer language would cut their captions.
class QWidget;

// Each label, button, check box, radio button, tool button and group title
// of the window whose caption is wider than its control grows to show it
// whole. Whatever stands to the right of a grown control in the same panel
// moves right by as much as it grew (the most of a column of them), so what
// follows a column of captions keeps one left edge; panels and the window
// widen with their contents, and the window is at least as wide as its title
// bar needs. Controls in a Qt layout get the width they need as their
// least, and a panel laid out so grows to what its layout needs; framed
// labels show values, not captions.
// What an earlier fit set and nothing changed since is set back first, so a
// shorter language gives the window its planned sizes back, and a window
// that places its controls anew may fit again after it. The window's own
// width goes back to the planned one even when it was resized since, and
// to the one it had when the last fit began where its layout alone
// widened it since (a text set later in that language).
void FitCaptions(QWidget& window);

// The fit again from the width planned for the window (a width kept for
// the next start, which leaves the growth out): the window as wide as this
// language's captions make it from there, and that width given back by a
// fit in a language that needs none.
void FitCaptionsFrom(QWidget& window, int plannedWidth);

// How much wider the last fit, or the window's layout after it for this
// language's texts, made the window; 0 when neither grew it.
// A width stored for the next start leaves it out, and one restored adds
// it, so a start in either language gives the width planned for it.
int CaptionGrowth(const QWidget& window);

// The width that the control lacks to show its caption whole; 0 when it
// shows whole or has no caption of this kind. In a window that asks for a
// caption margin, whole means with that margin to the control's frame.
int CaptionShortfall(const QWidget& control);

// A window whose controls stand close together asks that each caption keep
// margin pixels from its control's frame (on both sides in a push or tool
// button, after it beside a label's or check box's neighbour, a group's
// frame), and that a panel its captions grew keep up to twice that after
// its controls. Set before the window's first fit; other windows have none.
void SetCaptionMargin(QWidget& window, int margin);
