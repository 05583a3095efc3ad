#pragma once
// Temperature and length units. Values are kept in degrees Celsius and
// millimetres everywhere and converted only for display and entry.
#include "platform/base/Types.h"

enum : byte {
    tuCelsius = 0,
    tuKelvin = 1,
    tuFahrenheit = 2,
    // Not a temperature: detector codes, shown as they are and without a symbol.
    tuCodes = 3
};
enum : byte {
    luMillimetre = 0,
    luCentimetre = 1,
    luMetre = 2,
    luInch = 3,
    luFoot = 4,
    luPixel = 5
};

// Symbols by unit code (UTF-8; "°C" fills its 4 bytes exactly).
extern const char TemperatureUnitNames[3][4];
extern const char LengthUnitNames[6][4];
// The image unit's symbols: pixels and the chosen distance unit.
extern const char ImageUnitNames[2][3];

// Through degrees Celsius, each step rounded to single precision; an unknown
// code counts as Celsius.
float ConvertTemperature(float v, byte from, byte to);
// Through millimetres, each step rounded to single precision; pixels and
// unknown codes are left as they are.
float ConvertLength(float v, byte from, byte to);

// The unit values are shown in: codes in tuCodes whatever the preferred
// temperature unit, temperatures in the preferred one (an unknown one as
// Celsius). Every output of a value takes its unit from here.
byte ShownUnit(bool codes, byte preferred);
// The symbol of a shown unit: empty for codes.
const char* ShownUnitSymbol(byte unit);

// Converted from Celsius, with `digits` decimals (digits < 0: 2, 1 or 0 by
// the size of the value) and optionally " " and the unit's symbol; codes
// (tuCodes) are written as they are, with no symbol. Empty for the no-value
// marker FLT_MAX.
AnsiString TemperatureToText(float celsius, byte unit, int digits, bool withUnit);
// Converted from millimetres; digits < 0 chooses 5..0 decimals by the signed value.
AnsiString LengthToText(float millimetres, byte unit, int digits, bool withUnit);

// Net radiative heat flux in W/m^2 between surfaces at t1 and t2 (Celsius).
long double RadiativeHeatFlux(float t1, float t2);

// RadiativeHeatFlux(t, background) for many t against one background, with
// the background's fourth power taken once: the same extended-precision
// operations in the same order, so the same value to the last bit.
class RadiativeHeatFluxTo {
public:
    explicit RadiativeHeatFluxTo(float background) : Kelvin4(Fourth(background)) {}
    long double operator()(float t) const { return Sigma * (Fourth(t) - Kelvin4); }
    static long double Fourth(float celsius)
    {
        const long double k = (long double)celsius + 273.15L;
        return k * k * k * k;
    }
    static constexpr long double Sigma = 5.6704e-8L;

private:
    long double Kelvin4;
};
