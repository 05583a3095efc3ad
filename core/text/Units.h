#pragma once
// Temperature and length units. Values are kept in degrees Celsius and
// millimetres everywhere and converted only for display and entry.
#include "platform/base/Types.h"

enum : byte {
    tuCelsius = 0,
    tuKelvin = 1,
    tuFahrenheit = 2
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

// Converted from Celsius, with `digits` decimals (digits < 0: 2, 1 or 0 by
// the size of the value) and optionally " " and the unit's symbol. Empty for
// the no-value marker FLT_MAX.
AnsiString TemperatureToText(float celsius, byte unit, int digits, bool withUnit);
// Converted from millimetres; digits < 0 chooses 5..0 decimals by the signed value.
AnsiString LengthToText(float millimetres, byte unit, int digits, bool withUnit);

// Net radiative heat flux in W/m^2 between surfaces at t1 and t2 (Celsius).
long double RadiativeHeatFlux(float t1, float t2);
