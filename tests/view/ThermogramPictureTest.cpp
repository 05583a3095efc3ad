// The still thermogram of the sample project as the project window would
// show it: false colours with the isotherm, its areas with numbers and
// values, the minimum and maximum markers, the palette scale and a legend.
// Written to the build folder as thermogram-sample.png for a person to look at.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>

#include "core/records/Area.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/BuiltinPalettes.h"
#include "core/settings/Preferences.h"
#include "core/text/Units.h"
#include "core/thermal/Statistics.h"
#include "core/thermal/TempBuffer.h"
#include "platform/gfx/ImageList.h"
#include "tests/view/DrawTestSupport.h"
#include "tools/SampleProject.h"
#include "view/draw/CanvasHelpers.h"
#include "view/draw/ImageOutline.h"
#include "view/draw/Overlays.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/TemperatureIcons.h"
#include "view/draw/Thermogram.h"
#include "tests/support/SourceDir.h"

namespace {

std::unique_ptr<VQuirnRecord> SampleStill()
{
    for (auto& r : SampleProject::MakeRecords("checklist.txt"))
        if (auto* q = dynamic_cast<VQuirnRecord*>(r.get()); q && q->Info.Name.Text() == "IR000001") {
            r.release();
            return std::unique_ptr<VQuirnRecord>(q);
        }
    return nullptr;
}

VStatistics WholeImage(const VTempBuffer& b)
{
    VStatistics s;
    s.Min = 1e6f;
    s.Max = -1e6f;
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) {
            const float t = b.Get(x, y);
            if (t == FLT_MAX) continue;
            ++s.ValidPoints;
            if (t < s.Min) s.Min = t, s.MinPos = TPoint(x, y);
            if (t > s.Max) s.Max = t, s.MaxPos = TPoint(x, y);
        }
    s.Points = s.ValidPoints;
    s.Valid = s.ValidPoints > 0;
    return s;
}

}  // namespace

TEST(ThermogramPicture, SampleStillWithAreasScaleAndLegend)
{
    Preferences.Palettes.clear();
    AddBuiltinPalettes(Preferences);
    std::unique_ptr<VQuirnRecord> record = SampleStill();
    ASSERT_TRUE(record);
    record->ViewParams.PaletteId = 1;  // iron
    const VFrame* frame = record->GetCurrentFrame();
    ASSERT_TRUE(frame);
    const int fw = frame->Width, fh = frame->Height;

    auto buffer = std::make_unique<VTempBuffer>();
    ASSERT_TRUE(record->GetTempBuffer(buffer.get(), 0));
    TBitmap image(fw, fh);
    DrawThermogram(&image, record.get(), buffer.get(), 0);

    // Point areas carry their measured temperature, as the refresh sets it.
    for (int i = 0; i < record->Areas.Count; ++i) {
        VArea& a = record->Areas.Areas[i];
        if (a.Kind == AREA_POINT) a.Value = buffer->Get(a.Values[0], a.Values[1]);
    }
    const VStatistics stats = WholeImage(*buffer);
    ASSERT_TRUE(stats.Valid);

    // View: the image at 150 % with the outline, the scale and a legend.
    TBitmap view(900, 520);
    ClearBitmap(&view, clBtnFace);
    TCanvas* c = view.Canvas();
    const TRect S(40, 40, 40 + fw * 3 / 2, 40 + fh * 3 / 2), I(0, 0, fw, fh);
    c->StretchDraw(S, &image);
    c->Font.Name = "Small Fonts";
    c->Font.SetSize(7);
    DrawImageOutline(c, &S, &I, 1, 0, 0);
    c->Font.Color = clWhite;
    record->Areas.Selected = 2;
    EXPECT_TRUE(DrawAreas(c, &S, &I, &record->Areas, tuCelsius));
    TImageList icons(TemperatureIconWidth, TemperatureIconHeight);
    ASSERT_TRUE(AddTemperatureIcons(icons));
    EXPECT_TRUE(DrawMinMaxMarkers(c, &S, &I, &stats, 3, &icons, tuCelsius));
    record->ViewParams.IsoPoint = TPoint(SampleProject::ObjectCentreX + 40, SampleProject::ObjectCentreY + 50);
    EXPECT_TRUE(DrawCursorMarker(c, &S, &I, &record->ViewParams, tuCelsius));

    // The palette window's scale in a bitmap of its own, beside the image.
    TBitmap scale(110, 272);
    ClearBitmap(&scale, clBtnFace);
    scale.Canvas()->Brush.Style = bsClear;
    const TColor* palette = ThermogramPalette(record->ViewParams);
    DrawPaletteScale(scale.Canvas(), palette, &record->Calib, &record->ViewParams, psNothing);
    c->Draw(660, 40, &scale);

    const TRect legend(790, 40, 880, 472);
    EXPECT_TRUE(DrawTemperatureLegend(c, &legend, palette, &record->ViewParams, tuCelsius));

    const std::string file = std::string(QuirnBuildDir()) + "/thermogram-sample.png";
    view.SaveToFile(file);

    // What a person should see: the iron colours (not grey) over the image,
    // the isotherm's lime where the object is near 60 degrees, and the
    // coldest pixel in palette colour 0 or near it.
    EXPECT_GT(CountColour(image, 0x00FF00, TRect(0, 0, fw, fh)), 50) << "isotherm band on the object";
    EXPECT_EQ(CountColour(image, 0xA0A0A0, TRect(0, 0, fw, fh)), 0) << "every pixel has a value";
    Preferences.Palettes.clear();
}
