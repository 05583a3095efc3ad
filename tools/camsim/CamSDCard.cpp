#include "tools/camsim/CamSDCard.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "core/records/QuirnRecord.h"
#include "core/records/TempConversion.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/base/DateTime.h"
#include "tools/camsim/CamProfile.h"

using namespace Tag;

namespace {

std::string FileName(int n)
{
    char name[16];
    std::snprintf(name, sizeof name, "IMG%05d.BQR", n % 100000);
    return name;
}

// The names of the SD_FILEINFO children of a container that fits length.
std::vector<std::string> Names(const std::uint8_t* container, std::uint32_t length)
{
    std::vector<std::string> names;
    if (length < 8 || TagGetLength(container) > length) return names;
    for (const std::uint8_t* c = TagNextChild(container, nullptr); c; c = TagNextChild(container, c)) {
        VSDFileInfo info;
        if (TagGetId(c) == SD_FILEINFO && info.ReadTag(c)) names.push_back(info.Name.Text());
    }
    return names;
}

}  // namespace

double CamSDDegrees(int n, int x, int y)
{
    const double disc = std::hypot(x - (CamSDWidth - 1) / 2.0, y - (CamSDHeight - 1) / 2.0);
    return disc < CamSDHeight / 6.0 ? 40.0 + n : 15.0 + 20.0 * x / (CamSDWidth - 1);
}

CamBytes CamSDRecord(int n, const VCalib& calib)
{
    VQuirnRecord record;
    record.Info.Name.Set(FileName(n));
    // A camera's file carries the calibration its samples were taken with,
    // and its frames the camera's temperatures then (those of the live
    // frames); without them the samples are codes of no temperature. Its
    // display range is the one the camera showed the scene in: without one
    // every sample lies below the range and the picture is one colour.
    record.Calib = calib;
    record.ViewParams.SetSubRange(CamSDLowest, CamSDHighest, calib.TMin, calib.TMax);
    VFrame frame;
    frame.SetGeometry(CamSDWidth, CamSDHeight, TRect(0, 0, CamSDWidth, CamSDHeight));
    CamSetSensorReadings(frame);
    std::vector<float> table(TempTableSize);
    const VTempSource source{&record.Calib, &record.MeasureParams, nullptr, &frame};
    const bool converts = BuildTempTable(source, record.MeasureParams.Emis, table.data(), TempTableSize);
    // Each sample is the code that reads nearest to the scene's temperature
    // there, the lowest such code on a tie: looked up among the codes
    // sorted by what they read, once for each temperature the scene has.
    std::vector<std::pair<float, std::uint16_t>> readings;
    for (int c = 1; converts && c < TempTableSize; ++c)
        if (std::isfinite(table[std::size_t(c)]) && table[std::size_t(c)] < FLT_MAX)
            readings.emplace_back(table[std::size_t(c)], std::uint16_t(c));
    std::sort(readings.begin(), readings.end());
    // The lowest code that reads what the one at it reads.
    auto lowest = [&readings](auto it) {
        return std::lower_bound(readings.begin(), it, std::pair(it->first, std::uint16_t(0)));
    };
    auto nearest = [&readings, &lowest](double degrees) -> std::uint16_t {
        if (readings.empty()) return 1;
        const auto above = std::lower_bound(readings.begin(), readings.end(), std::pair(float(degrees), std::uint16_t(0)));
        if (above == readings.end()) return lowest(std::prev(above))->second;
        if (above == readings.begin()) return above->second;
        const auto below = lowest(std::prev(above));
        const double up = std::abs(above->first - degrees), down = std::abs(degrees - below->first);
        if (up != down) return up < down ? above->second : below->second;
        return std::min(above->second, below->second);
    };
    std::map<double, std::uint16_t> codes;
    for (int y = 0; y < CamSDHeight; ++y)
        for (int x = 0; x < CamSDWidth; ++x) {
            const double degrees = CamSDDegrees(n, x, y);
            auto code = codes.find(degrees);
            if (code == codes.end()) code = codes.emplace(degrees, nearest(degrees)).first;
            frame.SetPixel(x, y, code->second);
        }
    record.Frames.Add(frame);
    return CamElement(record);
}

VCamSDCard::VCamSDCard(const VCalib& calib, int count) : Calib(calib) { Fill(count); }

void VCamSDCard::Fill(int count)
{
    Files.clear();
    for (int n = 1; n <= count; ++n) {
        VCamSDFile f;
        f.Info.Name.Set(FileName(n));
        f.Record = CamSDRecord(n, Calib);
        f.Info.Size = std::uint32_t(f.Record.size());
        f.Info.DateTime = EncodeDateTime(2026, 3, 1, 12, 0, n % 60, 0);
        Files.push_back(std::move(f));
    }
}

bool VCamSDCard::Order(const std::uint8_t* e, std::uint32_t length,
                       const std::function<void(std::uint32_t, CamBytes)>& reply)
{
    const std::uint32_t tag = TagGetId(e);
    if (tag != SD_ORD_GETFILESLIST && tag != SD_ORD_GETFILE && tag != SD_ORD_DELETEFILES && tag != SD_ORD_FORMAT)
        return false;
    if (Failing) {
        reply(0, CamBareElement(SD_ERROR));
        return true;
    }
    if (tag == SD_ORD_GETFILESLIST) {
        VSDFilesList list;
        for (const VCamSDFile& f : Files) list.Add(f.Info);
        reply(ListDelayMs, CamElement(list));
    } else if (tag == SD_ORD_GETFILE) {
        // The order itself is the container of the one SD_FILEINFO.
        const std::vector<std::string> names = Names(e, length);
        auto file = std::find_if(Files.begin(), Files.end(), [&](const VCamSDFile& f) {
            return names.size() == 1 && f.Info.Name.Text() == names[0];
        });
        if (file == Files.end()) {
            reply(0, CamBareElement(SD_ERROR));
            return true;
        }
        CamBytes element(8 + file->Record.size());
        TagPutHeader(element.data(), int(element.size()), Tag::FILE, std::uint32_t(element.size()));
        std::copy(file->Record.begin(), file->Record.end(), element.begin() + 8);
        reply(FileDelayMs, std::move(element));
    } else if (tag == SD_ORD_DELETEFILES) {
        const std::uint8_t* list = TagFirstChild(e);
        const std::vector<std::string> names =
            list && TagGetId(list) == SD_FILESLIST ? Names(list, std::uint32_t(e + length - list)) : std::vector<std::string>();
        std::erase_if(Files, [&](const VCamSDFile& f) {
            return std::find(names.begin(), names.end(), f.Info.Name.Text()) != names.end();
        });
        reply(EraseDelayMs, CamBareElement(SD_ACK));
    } else {
        Files.clear();
        reply(EraseDelayMs, CamBareElement(SD_ACK));
    }
    return true;
}
