#pragma once
// What the camera window measures on each live frame: the coldest and
// hottest pixel, the average, the value under the cursor, the automatic
// display range that follows the scene and the camera's alarm outputs.
#include <cstdint>

#include "platform/base/Types.h"

class VAlarmsConfig;
class VAreasList;
class VTempBuffer;
class VViewParams;
struct VStatistics;

struct VLiveMeasurement {
    bool Valid = false;  // both the minimum and the maximum were found
    float TMin = 0;
    std::int32_t TMinX = -1, TMinY = -1;  // -1 when no pixel has a value
    float TMax = 0;
    std::int32_t TMaxX = -1, TMaxY = -1;
    float TAvg = 0;  // FLT_MAX when no pixel has a value

    // As the overlay drawing takes them.
    VStatistics Statistics() const;
};

// The list's count kept inside its slots.
int AreasInUse(const VAreasList& areas);

// Scans width x height values row by row, skipping FLT_MAX; the first pixel
// in row order wins a tie. The sum is kept in double precision.
VLiveMeasurement MeasureValues(const float* values, int width, int height);

// Average of the values with a value in the (2 radius + 1) square round
// (x, y) that lie inside the buffer's image; FLT_MAX when there are none.
float AverageAround(const VTempBuffer& buffer, int x, int y, int radius);

// Moves the display range a tenth of the way towards the scene's range
// widened by 2 % on each side, unless it lies within a 5 % dead band, then
// keeps it inside tmin..tmax. An end without a value takes the target at once.
void FollowSceneRange(VViewParams& view, float tmin, float tmax, float sceneMin, float sceneMax);

// Whether the live frames of a data mode are temperatures that the alarm
// limits are compared with: the raw data modes (N1P, raw) give codes, and
// their alarms are paused, the camera's outputs off.
bool AlarmsWatched(byte dataMode);

// The camera's alarm output bits for the frame's extremes: a low alarm of
// type 1 (relay) sets bit 1, type 2 (sound) bit 0, type 3 both; a high alarm
// bits 2 and 0 likewise.
std::int32_t AlarmOutputState(const VAlarmsConfig& alarms, float tmin, float tmax);
