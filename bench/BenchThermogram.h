#pragma once
// A thermogram of one w x h frame of random codes between two temperatures,
// calibrated by a table or by a polynomial, as the conversion benchmarks
// measure it.
#include <cstdint>
#include <memory>
#include <random>

#include "core/records/QuirnRecord.h"

inline std::unique_ptr<VQuirnRecord> MakeBenchThermogram(int w, int h, bool polynomial, float lowTemp,
                                                         float highTemp)
{
    auto r = std::make_unique<VQuirnRecord>();
    VCalib& c = r->Calib;
    if (polynomial) {
        c.Model = VCalib::PolynomialModel;
        c.CCal0 = -0.5f;
        c.CCal1 = 60.0f;
        c.CCal2 = 0.1f;
        c.TMin = -20.0f;
        c.TMax = 150.0f;
        c.TFpa0 = 30.0f;
        c.CFpa0 = 1.0f;
        c.CFpa1 = 0.002f;
    } else {
        for (int i = 0; i < VCalib::TableSize; ++i) c.Table[i] = -40.0f + 0.8f * float(i);
        c.TMin = -20.0f;
        c.TMax = 150.0f;
        c.TFpa0 = 30.0f;
        c.AFpa = 0.01f;
        c.TLen0 = 25.0f;
        c.ALen = 0.2f;
    }
    r->MeasureParams.Dist = 5.0f;
    VFrame f;
    f.SetGeometry(w, h, TRect(0, 0, w, h));
    f.TFpa = 31.5f;
    f.TLen = 27.0f;
    f.NucLevel = 16384;
    std::mt19937 rng(2);
    const int low = c.TempToRaw(lowTemp), high = c.TempToRaw(highTemp);
    for (auto& s : f.Samples) s = std::uint16_t(low + int(rng() % unsigned(high - low)));
    r->Frames.Add(f);
    return r;
}
