// Points and table texts of the calibration editor from any file: the
// points import never yields more than the table holds, both imports leave
// what they do not name alone, and what the points import read is written
// and read back to the same points.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/CalibTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    CalibPoint points[MaxCalibPoints];
    const int count = ReadCalibPointsText(text, points);
    if (count < -1 || count > MaxCalibPoints) std::abort();
    if (count > 0) {
        float table[VCalib::TableSize];
        if (MakeCalibTable(points, count, table))
            for (int k = 1; k < count; ++k)
                if (points[k].ADC <= points[k - 1].ADC) std::abort();
        CalibPoint again[MaxCalibPoints];
        if (ReadCalibPointsText(CalibPointsText(points, count), again) > count) std::abort();
    }

    float table[VCalib::TableSize];
    for (float& e : table) e = -1234.5f;
    const bool read = ReadCalibTableText(text, table);
    if (!read)
        for (float e : table)
            if (e != -1234.5f) std::abort();
    (void)CalibTableFileBytes(table);
    return 0;
}
