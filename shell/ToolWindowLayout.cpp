// The tool windows' layout on the screen and the return to default settings.
#include <QWidget>

#include <vector>

#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "platform/forms/Services.h"
#include "shell/MainForm.h"
#include "view/PasswordGate.h"
#include "view/WindowRegistry.h"

namespace {

enum { Palette, SelectArea, ShowParams, FilterBrowser, Measure, FotoPreview, VoiceMemo, ToolCount };

}  // namespace

// The windows hug the right edge of the screen: the palette window in the
// top right corner with the filter and measurement windows to its left, the
// view settings below the filters, the areas window under the palette window
// with the photo below it and the voice memo to its left. Windows not built
// yet count as empty, so the others keep their places.
std::vector<TRect> TMainForm::ArrangedToolWindows(int screenWidth, int screenHeight) const
{
    const int top0 = screenHeight >= 1024 ? 130 : 20;
    std::vector<TRect> r(ToolCount);
    for (int i = 0; i < ToolCount; ++i)
        if (TForm* w = WindowRegistry.LayoutWindow(i + 1)) {
            const TRect b = w->BoundsRect();
            r[std::size_t(i)] = TRect(0, 0, b.Width(), b.Height());
        }
    auto place = [&r](int i, int left, int top) {
        TRect& b = r[std::size_t(i)];
        b = TRect(left, top, left + b.Width(), top + b.Height());
    };
    place(Palette, screenWidth - r[Palette].Width() - 4, top0);
    place(FilterBrowser, r[Palette].left - r[FilterBrowser].Width() - 2, top0);
    place(Measure, r[FilterBrowser].left - r[Measure].Width() - 2, top0);
    place(ShowParams, screenWidth - r[Palette].Width() - r[ShowParams].Width() - 6,
          top0 + r[Palette].Height() - r[ShowParams].Height());
    place(SelectArea, screenWidth - r[SelectArea].Width() - 4, top0 + r[Palette].Height() + 2);
    // The photo window is sized so that its picture is 320 x 240.
    if (TForm* foto = WindowRegistry.LayoutWindow(FotoPreview + 1))
        if (auto* box = foto->findChild<QWidget*>("FotoPaintBox")) {
            const TRect b = r[FotoPreview];
            r[FotoPreview] = TRect(0, 0, 320 - box->width() + b.Width(), 240 - box->height() + b.Height());
        }
    place(FotoPreview, screenWidth - r[FotoPreview].Width() - 4, r[SelectArea].top + r[SelectArea].Height() + 2);
    place(VoiceMemo, r[SelectArea].left - r[VoiceMemo].Width() - 2, r[SelectArea].top);
    return r;
}

void TMainForm::ArrangeToolWindows(int screenWidth, int screenHeight)
{
    // Shown first: a window's frame counts in its size only once it has one.
    for (int i = 0; i < ToolCount; ++i)
        if (TForm* w = WindowRegistry.LayoutWindow(i + 1)) w->SetVisible(true);
    const auto r = ArrangedToolWindows(screenWidth, screenHeight);
    for (int i = 0; i < ToolCount; ++i)
        if (TForm* w = WindowRegistry.LayoutWindow(i + 1)) w->SetBounds(r[std::size_t(i)]);
}

void TMainForm::ViewArangeWindowsItemClick()
{
    const TPoint screen = Services().System().ScreenSize();
    ArrangeToolWindows(screen.x, screen.y);
    RefreshMenu();
}

void TMainForm::ServiceUseDefaultSettingsItemClick()
{
    if (!PassPasswordGate(GuardedAction::DefaultSettings)) return;
    Preferences.SetDefaults();
    // The built-in palettes are part of the program, not of the settings.
    AddBuiltinPaletteList();
    // The second language when the language file has one, else the first:
    // an index past the file's languages would blank every text.
    Preferences.Language = LanguageList.GetLangCount() > 1 ? 1 : 0;
    ApplyLanguage();
    ArrangeToolWindows(1024, 768);
    RefreshMenu();
}
