#pragma once
// The sample project in English, each thermogram's frames and photo cut
// down by the caller: tables that load thousands of damaged copies of it
// stay quick, and its elements are the sample's.
#include "core/project/ProjectDocument.h"
#include "core/records/QuirnRecord.h"
#include "core/text/LanguageList.h"
#include "tests/support/EnglishLanguage.h"
#include "tools/SampleProject.h"

using SampleProject::CropFoto;
using SampleProject::CropFrame;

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
