/*
 * Keeps the capture frame rates, counts them up to the closing 0 and formats them.
 */
#include "camera/FrameRates.h"

#include "core/text/NumberFormat.h"

const double CaptureFrameRates[] = {25, 20, 15, 12.5, 10, 5, 2, 1, 0.5, 0.2, 0.1, 0.05, 0.02, 0.01, 0};

int CaptureFrameRateCount()
{
    int n = 0;
    while (CaptureFrameRates[n] != 0) ++n;
    return n;
}

std::string FrameRateText(double rate)
{
    // Bounds just under 1 and 0.1 tolerate rounding errors.
    const int digits = rate >= 0.99 ? 0 : rate >= 0.099 ? 1 : 2;
    return FloatToText(float(rate), digits);
}
