/*
 * Converts temperatures and lengths between units and writes them as text with a fitting number of
 * decimals. Conversion goes through one base unit, Celsius or millimetres, so each unit needs only
 * one step in and one out. The text functions convert first, choose decimals from the converted
 * value and leave the rounding to FloatToText.
 */
#include "core/text/Units.h"

#include <cfloat>
#include <cstdlib>

#include "core/text/NumberFormat.h"
#include "platform/base/Numeric.h"

// The literals are split because C and F are hexadecimal digits and would otherwise be read as
// part of the \xB0 escape.
const char TemperatureUnitNames[3][4] = {
    "\xC2\xB0"
    "C",
    "K",
    "\xC2\xB0"
    "F"};
const char LengthUnitNames[6][4] = {"mm", "cm", "m", "in.", "ft", "px"};
const char ImageUnitNames[2][3] = {"px", "dt"};

float ConvertTemperature(float v, byte from, byte to)
{
    // Skipping the trip through Celsius keeps the value exact, as each step rounds to float.
    if (from == to) return v;
    float c;
    switch (from) {
    case tuKelvin: c = float(double(v) - 273.15); break;
    case tuFahrenheit: c = float((double(v) - 32.0) * 0.5555555555555556); break;
    default: c = v; break;
    }
    switch (to) {
    case tuKelvin: return float(double(c) + 273.15);
    case tuFahrenheit: return float(1.8 * double(c) + 32.0);
    default: return c;
    }
}

float ConvertLength(float v, byte from, byte to)
{
    float mm;
    switch (from) {
    case luCentimetre: mm = float(double(v) * 10.0); break;
    case luMetre: mm = float(double(v) * 1000.0); break;
    case luInch: mm = float(double(v) * 25.4); break;
    case luFoot: mm = float(double(v) * 304.8); break;
    default: mm = v; break;
    }
    switch (to) {
    case luCentimetre: return float(mm * 0.1L);
    case luMetre: return float(mm * 0.001L);
    case luInch: return float(mm * (1.0L / 25.4L));
    case luFoot: return float(mm * (1.0L / 304.8L));
    default: return mm;
    }
}

AnsiString TemperatureToText(float celsius, byte unit, int digits, bool withUnit)
{
    if (celsius == FLT_MAX) return {};
    float v = ConvertTemperature(celsius, tuCelsius, unit);
    if (digits < 0) {
        // Judged by the truncated size before rounding: 99.9 gets 2 decimals, 100 gets 1 and 1000
        // none.
        long long a = std::llabs(TruncToInt(v));
        digits = a < 100 ? 2 : a < 1000 ? 1 : 0;
    }
    AnsiString s = FloatToText(v, digits);
    if (withUnit && unit != tuCodes) s += AnsiString(" ") + ShownUnitSymbol(unit);
    return s;
}

byte ShownUnit(bool codes, byte preferred)
{
    if (codes) return tuCodes;
    return preferred <= tuFahrenheit ? preferred : byte(tuCelsius);
}

const char* ShownUnitSymbol(byte unit)
{
    if (unit == tuCodes) return "";
    // Unknown codes fall back to Celsius, which also keeps the index within the three entries.
    return TemperatureUnitNames[unit <= tuFahrenheit ? unit : tuCelsius];
}

AnsiString LengthToText(float millimetres, byte unit, int digits, bool withUnit)
{
    float v = ConvertLength(millimetres, luMillimetre, unit);
    // 25.4 gets 2 decimals; a negative length gets 5 whatever its size.
    if (digits < 0) digits = v < 0.1f ? 5 : v < 1 ? 4 : v < 10 ? 3 : v < 100 ? 2 : v < 1000 ? 1 : 0;
    AnsiString s = FloatToText(v, digits);
    if (withUnit) s += AnsiString(" ") + (unit < 6 ? LengthUnitNames[unit] : "");
    return s;
}

// t2 acts as the background, so the result is positive when t1 is the hotter surface.
long double RadiativeHeatFlux(float t1, float t2) { return RadiativeHeatFluxTo(t2)(t1); }
