#include "tools/camsim/CamSDCard.h"

#include <algorithm>
#include <cstdio>

#include "core/records/QuirnRecord.h"
#include "core/tags/TagElement.h"
#include "core/tags/Tags.h"
#include "platform/base/DateTime.h"

using namespace Tag;

namespace {

constexpr int kRecordWidth = 32, kRecordHeight = 24;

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

CamBytes CamSDRecord(int n)
{
    VQuirnRecord record;
    record.Info.Name.Set(FileName(n));
    VFrame frame;
    frame.SetGeometry(kRecordWidth, kRecordHeight, TRect(0, 0, kRecordWidth, kRecordHeight));
    for (int y = 0; y < kRecordHeight; ++y)
        for (int x = 0; x < kRecordWidth; ++x) frame.SetPixel(x, y, std::uint16_t(n));
    record.Frames.Add(frame);
    return CamElement(record);
}

VCamSDCard::VCamSDCard(int count) { Fill(count); }

void VCamSDCard::Fill(int count)
{
    Files.clear();
    for (int n = 1; n <= count; ++n) {
        VCamSDFile f;
        f.Info.Name.Set(FileName(n));
        f.Record = CamSDRecord(n);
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
