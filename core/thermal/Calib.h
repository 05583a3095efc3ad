#pragma once
// Calibration of one measuring range: the limits, the raw-code curve (a
// 256-segment table or a cubic polynomial in kelvin) and the camera's
// reference temperatures and compensation coefficients.
#include <cstdint>

#include "core/tags/TagObject.h"

// Smallest distance allowed between the ends of a display range inside
// tmin..tmax: a hundredth of the range, at least 2 degrees.
float MinDisplaySpan(float tmin, float tmax);

class VCalib : public VTagObject {
public:
    static constexpr std::int8_t PolynomialModel = 2;
    static constexpr int TableSize = 256;
    // Bytes of a CALIBDATA element: header and 256 16-bit values.
    static constexpr int TableTagSize = 8 + 2 * TableSize;

    // Every value other than PolynomialModel selects the table.
    std::int8_t Model;
    std::int32_t Range;
    std::int32_t Lens;
    float VFid0, VSkim0;  // detector bias at calibration, volts
    float TMin, TMax;     // measuring range
    std::int32_t NucLevel;
    float TLen0, TSht0, TOpt0, TCas0, TFpa0;  // internal temperatures at calibration
    float TLenC, TShtC, TOptC, TCasC, TFpaC;  // corrections of the temperatures a frame reports
    float PLen;
    float ALen, ASht, AOpt, ACas, AFpa, AAmb;
    float AAtm, BAtm;
    float CCal0, CCal1, CCal2, CCal3;  // raw code over kelvin; CCal0 in units of 65536
    float CFpa0, CFpa1, CFpa2, CFpa3;
    float CSht0, CSht1, CSht2, CSht3;
    float CCas0, CCas1, CCas2, CCas3;
    std::int8_t DeviceType;
    std::int32_t DeviceSerial, FpaSerial;
    std::int32_t SoftVer, DeviceVer;
    // Table[i]: temperature of raw code 256 * i. Clear leaves it alone. The
    // element holds tenths in 16 bits: values beyond -3276.8..3276.7 are
    // stored as the nearest end rather than wrapped to the other sign.
    float Table[TableSize];

    // A new calibration has an all-zero table.
    VCalib();

    void Clear() override;
    // A detector correction without the detector's temperature at
    // calibration is told as damaged and left out.
    bool ReadTag(const byte* elem) override;
    int GetSize() const override;
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

    bool IsPolynomial() const { return Model == PolynomialModel; }
    // False for a calibration that was never read (a thermogram whose
    // calibration data was lost): without the range every pixel converts
    // to the no-value marker.
    bool HasTemperatures() const;
    // Smallest distance allowed between the two ends of a display range.
    float GetMinSpan() const;
    // Both directions of the calibration curve, degrees Celsius.
    float RawToTemp(int raw) const;
    int TempToRaw(float t) const;

    static bool Differs(const VCalib& a, const VCalib& b) { return !(a == b); }
    // NUC level, TFpa0, TFpaC, AFpa and the device type are not compared.
    friend bool operator==(const VCalib& a, const VCalib& b);
};

// Many temperatures through one calibration, as in an image: the results of
// calib.TempToRaw, with the table's segment found by halving a running
// maximum of the table instead of a walk from its start (the first entry
// above t is where the running maximum first passes t, for any table). The
// calibration must outlive it and stay unchanged meanwhile.
class VTempToRaw {
public:
    explicit VTempToRaw(const VCalib& calib);
    int operator()(float t) const;

private:
    const VCalib& calib_;
    float end_;
    // highest_[j]: the largest of Table[1..j], NaN entries passed over.
    float highest_[VCalib::TableSize];
};
