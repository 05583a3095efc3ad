#pragma once
// The sample project in English, each thermogram's frames and photo cut
// down by the caller: tables that load thousands of damaged copies of it
// stay quick, and its elements are the sample's.
#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "tests/support/EnglishLanguage.h"
#include "tools/SampleProject.h"

// A frame cut to the 8 x 6 window around the sample's object.
inline void CropFrame(VFrame& frame)
{
    const TRect window(SampleProject::ObjectCentreX - 4, SampleProject::ObjectCentreY - 3,
                       SampleProject::ObjectCentreX + 4, SampleProject::ObjectCentreY + 3);
    VSamplePlane samples;
    for (int y = window.top; y < window.bottom; ++y)
        for (int x = window.left; x < window.right; ++x)
            samples.push_back(frame.Samples[std::size_t(y * frame.Width + x)]);
    frame.Left = window.left;
    frame.Top = window.top;
    frame.Right = window.right;
    frame.Bottom = window.bottom;
    frame.Samples = samples;
}

// A photo cut to 4 x 3 pixels: the bytes of its first twelve.
inline void CropFoto(VFoto& foto)
{
    if (foto.Data.empty()) return;
    const std::size_t pixel = foto.Data.size() / std::size_t(foto.Width * foto.Height);
    foto.Data.resize(4 * 3 * pixel);
    foto.Width = 4;
    foto.Height = 3;
}

// `rest`, when given, cuts down the rest of each thermogram too.
inline void MakeCroppedSample(VProjectDocument& made, void (*frame)(VFrame&), void (*foto)(VFoto&),
                              void (*rest)(VQuirnRecord&) = nullptr)
{
    LanguageList.Clear();
    LoadEnglishLanguage();
    SampleProject::MakeDocument("list.txt", made);
    for (VProjectItem* i = made.First(); i; i = VProjectDocument::Next(i))
        if (auto* q = dynamic_cast<VQuirnRecord*>(i->Record())) {
            for (int f = 0; f < q->Frames.GetCount(); ++f) frame(*q->Frames.GetFrame(f));
            foto(q->Foto);
            if (rest) rest(*q);
        }
}
