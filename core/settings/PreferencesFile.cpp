// The settings file: byte layout, reader and writer.
//
// offset        size     block
// 0             16       signature "QM2QUIRN02.29.03"
// 16            7        GeneralPrefs
// 23            300      three FilterKernel
// 323           76       ConnectionPrefs
// 399           160      WindowLayoutPrefs
// 559           4        palette count n
// 563           1088 n   palette entries
// P = 563 + 1088 n:
// P             72       SecurityPrefs
// P+72          4        language
// P+76          2048     recent files
// P+2124        512      report template name
// P+2636        1316     PrintPrefs
// P+3952        16       ExtSensorPrefs
// P+3968        288      FireCalcPrefs
// P+4256        1024     device configuration folder
// P+5280        12       AlarmLimits          (file size 5855 + 1088 n)
//
// Little-endian integers, IEEE single floats, texts zero-terminated in their
// fields. Reserved bytes are written as zero.
#include "core/settings/Preferences.h"

#include <bit>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "core/text/LanguageList.h"
#include "platform/base/Files.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr char Signature[] = "QM2QUIRN02.29.03";
constexpr std::size_t SignatureSize = 16;
static_assert(sizeof(Signature) - 1 == SignatureSize);

constexpr std::size_t GeneralSize = 7;
constexpr std::size_t KernelsSize = TPreferences::UserFilterCount * FilterKernel::Size * 4;
constexpr std::size_t ConnectionSize = 76;
constexpr std::size_t PlacementSize = 20;
constexpr std::size_t PaletteEntrySize = 1088;
constexpr std::size_t SecuritySize = 72;
constexpr std::size_t RecentSize = TPreferences::RecentFileCount * TPreferences::RecentFileSize;
constexpr std::size_t PrintSize = 1316;
constexpr std::size_t ExtSensorSize = 16;
constexpr std::size_t FireCalcSize = 288;
constexpr std::size_t AlarmSize = 12;

// Larger files are not settings files; this also bounds the palette count.
constexpr std::int64_t MaxFileSize = std::int64_t(128) << 20;

class Writer {
public:
    void U8(byte v) { out_ += char(v); }
    void U16(std::uint16_t v)
    {
        U8(byte(v));
        U8(byte(v >> 8));
    }
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) U8(byte(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(std::uint32_t(v)); }
    void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
    void Zero(std::size_t n) { out_.append(n, '\0'); }
    void Raw(const char* p, std::size_t n) { out_.append(p, n); }
    // The field as its text, terminated inside the field and zero-filled.
    void Text(const char* field, std::size_t capacity)
    {
        std::string f(capacity, '\0');
        WriteTextField(f.data(), capacity, ReadTextField(field, capacity));
        out_ += f;
    }
    std::size_t Size() const { return out_.size(); }
    std::string& Bytes() { return out_; }

private:
    std::string out_;
};

// Reads from a byte range; the caller checks Has() before each block, so the
// getters never run past the end.
class Reader {
public:
    Reader(const byte* data, std::size_t size) : p_(data), n_(size) {}
    bool Has(std::size_t count) const { return n_ - pos_ >= count; }
    std::size_t Remaining() const { return n_ - pos_; }
    byte U8() { return p_[pos_++]; }
    std::uint16_t U16()
    {
        std::uint16_t v = p_[pos_] | (std::uint16_t(p_[pos_ + 1]) << 8);
        pos_ += 2;
        return v;
    }
    std::uint32_t U32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(p_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return v;
    }
    std::int32_t I32() { return std::int32_t(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    void Skip(std::size_t n) { pos_ += n; }
    bool Equals(const char* bytes, std::size_t n)
    {
        bool same = n == 0 || std::memcmp(p_ + pos_, bytes, n) == 0;
        pos_ += n;
        return same;
    }
    // A field's text; none when the field holds no whole name: no
    // terminating zero, or more than the field holds once decoded.
    std::optional<std::string> WholeText(std::size_t capacity)
    {
        const char* field = reinterpret_cast<const char*>(p_ + pos_);
        pos_ += capacity;
        if (strnlen(field, capacity) == capacity) return std::nullopt;
        std::string text = ReadTextField(field, capacity);
        if (text.size() >= capacity) return std::nullopt;
        return text;
    }
    void Text(char* field, std::size_t capacity)
    {
        WriteTextField(field, capacity, ReadTextField(reinterpret_cast<const char*>(p_ + pos_), capacity));
        pos_ += capacity;
    }

private:
    const byte* p_;
    std::size_t n_;
    std::size_t pos_ = 0;
};

void Put(Writer& w, const GeneralPrefs& g)
{
    for (byte b :
         {g.LoadToolWinPos, g.AlwaysMaximize, g.SaveToolWinPos, g.SaveOnExit, g.TempUnit, g.DistUnit, g.ImageUnit})
        w.U8(b);
}

void Get(Reader& r, GeneralPrefs& g)
{
    for (byte* b : {&g.LoadToolWinPos, &g.AlwaysMaximize, &g.SaveToolWinPos, &g.SaveOnExit, &g.TempUnit, &g.DistUnit,
                    &g.ImageUnit})
        *b = r.U8();
}

void Put(Writer& w, const ConnectionPrefs& c)
{
    w.U8(c.LinkType);
    for (byte b : c.CameraIp) w.U8(b);
    w.Zero(3);
    w.I32(c.TcpPort);
    w.U8(c.UseDefaultPort);
    w.U8(c.UseUdp);
    w.U8(c.LiveAfterConnect);
    w.U8(c.RecordMode);
    w.I32(c.FrameRateIndex);
    w.I32(c.SequenceLength);
    w.U8(c.RecordAtInterval);
    w.Zero(3);
    w.F32(c.RecordInterval);
    w.U8(c.LimitImageCount);
    w.Zero(3);
    w.I32(c.ImageCount);
    w.U8(c.TriggerLowOn);
    w.U8(c.TriggerHighOn);
    w.Zero(2);
    w.F32(c.TriggerLow);
    w.F32(c.TriggerHigh);
    w.U8(c.MakeNuc);
    w.U8(c.AddPhoto);
    w.U8(c.ExternalRecord);
    w.U8(c.UseLamp[0]);
    w.U8(c.UseLamp[1]);
    w.Zero(3);
    w.F32(c.LampOnTime[0]);
    w.F32(c.LampOnTime[1]);
    w.F32(c.LampDelay[0]);
    w.F32(c.LampDelay[1]);
}

void Get(Reader& r, ConnectionPrefs& c)
{
    c.LinkType = r.U8();
    for (byte& b : c.CameraIp) b = r.U8();
    r.Skip(3);
    c.TcpPort = r.I32();
    c.UseDefaultPort = r.U8();
    c.UseUdp = r.U8();
    c.LiveAfterConnect = r.U8();
    c.RecordMode = r.U8();
    c.FrameRateIndex = r.I32();
    c.SequenceLength = r.I32();
    c.RecordAtInterval = r.U8();
    r.Skip(3);
    c.RecordInterval = r.F32();
    c.LimitImageCount = r.U8();
    r.Skip(3);
    c.ImageCount = r.I32();
    c.TriggerLowOn = r.U8();
    c.TriggerHighOn = r.U8();
    r.Skip(2);
    c.TriggerLow = r.F32();
    c.TriggerHigh = r.F32();
    c.MakeNuc = r.U8();
    c.AddPhoto = r.U8();
    c.ExternalRecord = r.U8();
    c.UseLamp[0] = r.U8();
    c.UseLamp[1] = r.U8();
    r.Skip(3);
    c.LampOnTime[0] = r.F32();
    c.LampOnTime[1] = r.F32();
    c.LampDelay[0] = r.F32();
    c.LampDelay[1] = r.F32();
}

void Put(Writer& w, const WindowPlacement& p, bool isMainWindow)
{
    w.I32(p.Left);
    w.I32(p.Top);
    w.I32(p.Width);
    w.I32(p.Height);
    w.U8(isMainWindow ? p.Maximized : 0);
    w.U8(p.Visible);
    w.Zero(2);
}

void Get(Reader& r, WindowPlacement& p)
{
    p.Left = r.I32();
    p.Top = r.I32();
    p.Width = r.I32();
    p.Height = r.I32();
    p.Maximized = r.U8();
    p.Visible = r.U8();
    r.Skip(2);
}

void Put(Writer& w, const PaletteEntry& e)
{
    for (TColor c : e.Colours) w.U32(c);
    w.Text(e.Name, PaletteEntry::NameSize);
    w.U16(e.Id);
    w.Zero(14);
}

void Get(Reader& r, PaletteEntry& e)
{
    for (TColor& c : e.Colours) c = r.U32();
    r.Text(e.Name, PaletteEntry::NameSize);
    e.Id = r.U16();
    r.Skip(14);
}

void Put(Writer& w, const SecurityPrefs& s)
{
    for (byte b : {s.AskOnRun, s.AskOnNew, s.AskOnOpen, s.AskOnSave, s.AskOnPrint, s.AskOnExport, s.AskOnStartScan})
        w.U8(b);
    w.Zero(1);
    w.Text(s.Password, SecurityPrefs::PasswordSize);
}

void Get(Reader& r, SecurityPrefs& s)
{
    for (byte* b :
         {&s.AskOnRun, &s.AskOnNew, &s.AskOnOpen, &s.AskOnSave, &s.AskOnPrint, &s.AskOnExport, &s.AskOnStartScan})
        *b = r.U8();
    r.Skip(1);
    r.Text(s.Password, SecurityPrefs::PasswordSize);
}

void Put(Writer& w, const PrintPrefs& p)
{
    for (byte b : {p.Recompute, p.GraphChanged, p.PrintType, p.DataRange, p.PageHeader, p.FileName, p.ImageInfo,
                   p.RecordDate, p.PrintDate, p.AreasTable, p.Palette, p.Coordinates, p.AreasOutlines, p.ExtremeMarkers,
                   p.Picture, p.InfoText})
        w.U8(b);
    w.Text(p.LogoFileName, PrintPrefs::LogoFileSize);
    for (const auto& line : p.InfoLines) w.Text(line, PrintPrefs::InfoLineSize);
    w.U8(p.FullPage);
    w.U8(p.CenterPage);
    w.Zero(2);
    w.I32(p.PageLeft);
    w.I32(p.PageTop);
    w.I32(p.PageWidth);
    w.I32(p.PageHeight);
}

void Get(Reader& r, PrintPrefs& p)
{
    for (byte* b : {&p.Recompute, &p.GraphChanged, &p.PrintType, &p.DataRange, &p.PageHeader, &p.FileName, &p.ImageInfo,
                    &p.RecordDate, &p.PrintDate, &p.AreasTable, &p.Palette, &p.Coordinates, &p.AreasOutlines,
                    &p.ExtremeMarkers, &p.Picture, &p.InfoText})
        *b = r.U8();
    r.Text(p.LogoFileName, PrintPrefs::LogoFileSize);
    for (auto& line : p.InfoLines) r.Text(line, PrintPrefs::InfoLineSize);
    p.FullPage = r.U8();
    p.CenterPage = r.U8();
    r.Skip(2);
    p.PageLeft = r.I32();
    p.PageTop = r.I32();
    p.PageWidth = r.I32();
    p.PageHeight = r.I32();
}

void Put(Writer& w, const ExternalSensorPrefs& e)
{
    w.U8(e.DeviceType);
    w.Zero(3);
    w.I32(e.CommPort);
    w.I32(e.SensorType4015);
    w.I32(e.SensorType4018);
}

void Get(Reader& r, ExternalSensorPrefs& e)
{
    e.DeviceType = r.U8();
    r.Skip(3);
    e.CommPort = r.I32();
    e.SensorType4015 = r.I32();
    e.SensorType4018 = r.I32();
}

void Put(Writer& w, const FireCalcPrefs& f)
{
    w.Text(f.Substance, FireCalcPrefs::SubstanceSize);
    for (float v : {f.Mass, f.Density, f.HeatOfCombustion, f.BurningSpeed, f.HearthArea, f.BurningTime, f.AveragePower,
                    f.TotalEnergy})
        w.F32(v);
}

void Get(Reader& r, FireCalcPrefs& f)
{
    r.Text(f.Substance, FireCalcPrefs::SubstanceSize);
    for (float* v : {&f.Mass, &f.Density, &f.HeatOfCombustion, &f.BurningSpeed, &f.HearthArea, &f.BurningTime,
                     &f.AveragePower, &f.TotalEnergy})
        *v = r.F32();
}

void Put(Writer& w, const AlarmLimits& a)
{
    w.F32(a.Low);
    w.F32(a.High);
    w.U8(a.LowType);
    w.U8(a.HighType);
    w.Zero(2);
}

void Get(Reader& r, AlarmLimits& a)
{
    a.Low = r.F32();
    a.High = r.F32();
    a.LowType = r.U8();
    a.HighType = r.U8();
    r.Skip(2);
}

enum class ReadEnd {
    Whole,
    Short,      // the bytes end before the last block
    Malformed,  // bytes no settings file holds
};

// A count no settings file of the largest size can hold is damage, not a cut.
constexpr std::int64_t MaxPaletteCount = MaxFileSize / std::int64_t(PaletteEntrySize);

// An id some palette can have: the built-in ones count from 1, the user's
// end at 9999.
bool IsPaletteId(std::uint16_t id) { return id >= 1 && id <= 9999; }

// Reads the blocks into p (which holds defaults) while each is wholly
// present; a block is taken whole or not at all.
ReadEnd ReadBlocks(Reader& r, TPreferences& p)
{
    if (!r.Has(SignatureSize)) return r.Equals(Signature, r.Remaining()) ? ReadEnd::Short : ReadEnd::Malformed;
    if (!r.Equals(Signature, SignatureSize)) return ReadEnd::Malformed;
    if (!r.Has(GeneralSize)) return ReadEnd::Short;
    Get(r, p.GeneralPrefs);
    if (!r.Has(KernelsSize)) return ReadEnd::Short;
    for (FilterKernel& k : p.FilterKernels)
        for (std::int32_t& v : k.Weights) v = r.I32();
    if (!r.Has(ConnectionSize)) return ReadEnd::Short;
    Get(r, p.ConnectionPrefs);
    if (!r.Has(PlacementSize * WindowLayoutCount)) return ReadEnd::Short;
    for (WindowPlacement& wp : p.WindowLayoutPrefs) Get(r, wp);

    // The palette array is one block: taken only when the file holds every
    // entry the count announces.
    if (!r.Has(4)) return ReadEnd::Short;
    std::int32_t count = r.I32();
    if (count < 0 || count > MaxPaletteCount) return ReadEnd::Malformed;
    if (std::size_t(count) > r.Remaining() / PaletteEntrySize) return ReadEnd::Short;
    p.Palettes.resize(std::size_t(count));
    bool palettesAreSound = true;
    for (PaletteEntry& e : p.Palettes) {
        Get(r, e);
        palettesAreSound = palettesAreSound && IsPaletteId(e.Id);
    }
    // The blocks after the palettes stand where the count puts them. In a
    // file that ends early, entries without a palette's id mean the count
    // itself is damaged: then nothing after the fixed blocks can be trusted,
    // the file is not merely short.
    const ReadEnd cut = palettesAreSound ? ReadEnd::Short : ReadEnd::Malformed;

    if (!r.Has(SecuritySize)) return cut;
    Get(r, p.SecurityPrefs);
    if (!r.Has(4)) return cut;
    p.Language = r.I32();
    if (!r.Has(RecentSize)) return cut;
    // A name cut by another program would name another file, or none: it is
    // left out, and the names after it move up. An empty name ends the list.
    std::memset(p.RecentFiles, 0, sizeof p.RecentFiles);
    bool listEnded = false;
    for (int i = 0, kept = 0; i < TPreferences::RecentFileCount; ++i) {
        const std::optional<std::string> name = r.WholeText(TPreferences::RecentFileSize);
        listEnded = listEnded || (name && name->empty());
        if (name && !listEnded) std::memcpy(p.RecentFiles[kept++], name->data(), name->size());
    }
    if (!r.Has(TPreferences::ReportTemplateSize)) return cut;
    r.Text(p.ReportTemplateName, TPreferences::ReportTemplateSize);
    if (!r.Has(PrintSize)) return cut;
    Get(r, p.PrintPrefs);
    if (!r.Has(ExtSensorSize)) return cut;
    Get(r, p.ExtSensorPrefs);
    if (!r.Has(FireCalcSize)) return cut;
    Get(r, p.FireCalcPrefs);
    if (!r.Has(TPreferences::DeviceConfigFolderSize)) return cut;
    r.Text(p.DeviceConfigFolder, TPreferences::DeviceConfigFolderSize);
    if (!r.Has(AlarmSize)) return cut;
    Get(r, p.AlarmLimits);
    return ReadEnd::Whole;
}

std::string NormalisedPath(const std::string& name)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(name, ec);
    return ec ? name : p.lexically_normal().string();
}

bool PathExists(const std::string& name)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(name, ec));
}

// Keeps an unreadable settings file as name + ".bak": a copy when its bytes
// can be read, else the file itself moves there.
bool KeepBackup(const std::string& name)
{
    const std::string backup = name + ".bak";
    std::string old;
    if (ReadFileToString(name, old)) return WriteFileReplacing(backup, old);
    return RenameFile(name, backup);
}

}  // namespace

std::string TPreferences::SaveToBytes()
{
    SecurityPrefs.UpgradeLegacyPassword();
    Writer w;
    w.Raw(Signature, SignatureSize);
    Put(w, GeneralPrefs);
    for (const FilterKernel& k : FilterKernels)
        for (std::int32_t v : k.Weights) w.I32(v);
    Put(w, ConnectionPrefs);
    for (int i = 0; i < WindowLayoutCount; ++i) Put(w, WindowLayoutPrefs[i], i == 0);
    w.I32(PaletteCount());
    for (const PaletteEntry& e : Palettes) Put(w, e);
    Put(w, SecurityPrefs);
    w.I32(Language);
    for (const auto& name : RecentFiles) w.Text(name, RecentFileSize);
    w.Text(ReportTemplateName, ReportTemplateSize);
    Put(w, PrintPrefs);
    Put(w, ExtSensorPrefs);
    Put(w, FireCalcPrefs);
    w.Text(DeviceConfigFolder, DeviceConfigFolderSize);
    Put(w, AlarmLimits);
    return std::move(w.Bytes());
}

bool TPreferences::LoadFromBytes(const byte* data, std::size_t size, bool* cutShort)
{
    TPreferences loaded;
    ReadEnd end = ReadEnd::Malformed;
    try {
        Reader r(data, data ? size : 0);
        end = ReadBlocks(r, loaded);
    } catch (const std::bad_alloc&) {
        end = ReadEnd::Malformed;
    }
    // A file that only ends early gives every block it holds whole: a cut
    // costs the settings after it, not all of them. A malformed file gives
    // nothing, as its message says: the blocks read before the fault may be
    // garbage too (a window layout off every screen). Either way the caller
    // keeps the file as ".bak".
    if (end == ReadEnd::Malformed) loaded.SetDefaults();
    CopyBlocksFrom(loaded, true);
    if (cutShort) *cutShort = end == ReadEnd::Short;
    return end == ReadEnd::Whole;
}

bool TPreferences::LoadFromFile(const AnsiString& fileName, bool* cutShort)
{
    std::string data;
    bool ok = false, cut = false;
    if (ReadFileToString(fileName, data, MaxFileSize))
        ok = LoadFromBytes(reinterpret_cast<const byte*>(data.data()), data.size(), &cut);
    else
        SetDefaults();
    if (cutShort) *cutShort = cut;

    // A negative index stays: it already means "no language".
    if (Language >= LanguageList.GetLangCount()) Language = -1;

    const std::string normalised = NormalisedPath(fileName);
    if (!ok && PathExists(fileName))
        unreadableFile_ = normalised;
    else if (ok && unreadableFile_ == normalised)
        unreadableFile_.clear();
    return ok;
}

bool TPreferences::SaveToFile(const AnsiString& fileName)
{
    try {
        std::string image = SaveToBytes();
        const std::string normalised = NormalisedPath(fileName);
        const bool backUp = !unreadableFile_.empty() && unreadableFile_ == normalised;
        if (backUp && PathExists(fileName) && !KeepBackup(fileName)) return false;
        if (!WriteFileReplacing(fileName, image)) return false;
        if (backUp) unreadableFile_.clear();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
