#include "output/report/ReportPlan.h"

#include <QDir>
#include <QThread>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <filesystem>

#include "core/device/CameraModels.h"
#include "core/records/ChartRecords.h"
#include "core/records/QuirnRecord.h"
#include "core/settings/Preferences.h"
#include "core/text/LanguageList.h"
#include "core/text/Log.h"
#include "core/text/NameTables.h"
#include "core/text/NumberFormat.h"
#include "core/text/Units.h"
#include "core/thermal/Statistics.h"
#include "core/thermal/TempBuffer.h"
#include "platform/base/Clock.h"
#include "platform/base/Locale.h"
#include "platform/gfx/Canvas.h"
#include "view/MDIChild.h"
#include "view/draw/FotoBitmap.h"
#include "view/draw/HistogramChart.h"
#include "view/draw/LineGraph.h"
#include "view/draw/Overlays.h"
#include "view/draw/PaletteScale.h"
#include "view/draw/Thermogram.h"

namespace report {

namespace {

constexpr int TextNoPhoto = 5421019;
constexpr int TextAreasHeader[] = {5422019, 5422029, 5422039, 5422049, 5422059};

constexpr int GraphWidth = 500, GraphHeight = 280;
constexpr int LegendWidth = 48, LegendHeight = 288;
// Threads that write the pictures, and the pictures that may wait for them
// before the next record is drawn.
constexpr int MaxWriters = 4;
constexpr int MaxPendingPictures = 6;

Segment Text(const std::string& text) { return {Segment::Kind::Text, text}; }
Segment Mark(Segment::Kind kind) { return {kind, std::string()}; }
Segment Picture(const std::string& file) { return {Segment::Kind::Picture, file}; }

// A value of the thermogram in unit (a shown unit: codes bare), or a
// temperature of the measuring parameters in the settings' unit.
std::string Temperature(float celsius, int digits, byte unit)
{
    return TemperatureToText(celsius, unit, digits, true);
}
std::string Temperature(float celsius, int digits)
{
    return Temperature(celsius, digits, ShownUnit(false, Preferences.GeneralPrefs.TempUnit));
}

// The distance to the object in the settings' length unit, as the
// measurement panel shows it: a distance in pixels means nothing, so the
// pixel unit gives millimetres.
std::string Distance(float metres)
{
    const byte unit =
        Preferences.GeneralPrefs.DistUnit < luPixel ? Preferences.GeneralPrefs.DistUnit : byte(luMillimetre);
    return LengthToText(metres * 1000.0f, unit, -1, true);
}

// The value of a name=value line of the record's header; empty when absent.
std::string Parameter(const VQuirnRecord& record, const std::string& name)
{
    const int index = record.Info.IndexOfParam(name);
    return index < 0 ? std::string() : record.Info.GetParamValue(index);
}

// The texts without repeats, in order of first appearance, joined by ", ".
std::string JoinDistinct(const std::vector<std::string>& texts)
{
    std::vector<std::string> seen;
    std::string joined;
    for (const std::string& t : texts) {
        if (t.empty() || std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
        if (!seen.empty()) joined += ", ";
        joined += t;
        seen.push_back(t);
    }
    return joined;
}

void PrepareCanvas(TBitmap& bitmap)
{
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font.Name = "Small Fonts";
    canvas->Font.SetSize(7);
    canvas->Font.Color = clBlack;
}

void ClearWhite(TBitmap& bitmap, int width, int height)
{
    bitmap.SetSize(width, height);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Pen = TPen();
    canvas->Pen.Color = clWhite;
    canvas->Brush.SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, width, height));
    PrepareCanvas(bitmap);
}

}  // namespace

std::string RecordNumber(int index) { return IntToZeroPaddedStr(index + 1, 4); }

VReportPlan::VReportPlan(ReportDocument& document, TMDIChild* window, VTempBuffer& buffer)
    : document_(document), window_(window), buffer_(buffer)
{
}

VReportPlan::~VReportPlan()
{
    // Pictures not begun are not wanted any more; those being written end
    // before their folder goes.
    if (workers_) {
        workers_->clear();
        workers_->waitForDone();
    }
}

std::string VReportPlan::PictureFolder() const
{
    return folder_ && folder_->isValid() ? folder_->path().toStdString() : std::string();
}

bool VReportPlan::MakeFolder()
{
    if (!folder_) folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quirn-report-XXXXXX");
    return folder_->isValid();
}

void VReportPlan::Replace(const std::string& find, const Segments& with, bool all)
{
    document_.Replace(find, with, all);
}

void VReportPlan::ReplaceText(const std::string& find, const std::string& text, bool all)
{
    Replace(find, text.empty() ? Segments{} : Segments{Text(text)}, all);
}

std::string VReportPlan::WritePicture(const TBitmap& bitmap, const std::string& name)
{
    if (!folder_ || !folder_->isValid()) return std::string();
    const QString file = QDir(folder_->path()).filePath(QString::fromStdString(name));
    if (!workers_) {
        workers_ = std::make_unique<QThreadPool>();
        workers_->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, MaxWriters));
    }
    // Packing a large picture takes far longer than drawing it. The image
    // is shared until the window's thread draws the next picture.
    ++*pending_;
    workers_->start([image = bitmap.Image(), file, pending = pending_, failed = writeFailed_] {
        if (!image.save(file, "PNG")) *failed = true;
        --*pending;
    });
    return file.toStdString();
}

bool VReportPlan::StartWord()
{
    document_.Start();
    document_.RunStep();
    return true;
}

bool VReportPlan::LoadTemplate()
{
    WriteLog("ReportWizardForm->LoadTemplate()");
    document_.OpenTemplate(TemplateFileName);
    document_.Phase("  Open template: ");
    document_.RunStep();
    return true;
}

bool VReportPlan::PrepareReport()
{
    WriteLog("ReportWizardForm->PrepareReport()");
    const int n = int(Records.size());
    if (n > MaxRecords || !MakeFolder()) return false;
    // The first save shows that the report's format can be written before
    // the long fill. It goes to the plan's own folder: the file under the
    // report's name is replaced by the complete report alone, so a cancel or
    // a failure on the way leaves the file the user had there.
    const std::string ext = std::filesystem::path(ReportFileName).extension().string();
    document_.SaveAs(PictureFolder() + "/report" + ext);
    document_.Phase("  Save new file: ");
    document_.CutBlock("#Begin", "#End");
    document_.Phase("  Cut template: ");
    for (int i = 0; i < n; ++i) {
        std::string suffix = "_";
        suffix += RecordNumber(i);
        document_.PasteBlock("_x", suffix);
        Replace("#Begin", {});
        // Blocks are separated by page breaks.
        Replace("#End", i + 1 < n ? Segments{Mark(Segment::Kind::PageBreak)} : Segments{});
        document_.Progress(10 + 40 * (i + 1) / n);
    }
    document_.Phase("  Paste template: ");
    document_.RunStep();
    return true;
}

bool VReportPlan::FillReport()
{
    WriteLog("ReportWizardForm->PrepareReport()");
    if (!MakeFolder()) return false;
    nextRecord_ = 0;
    *writeFailed_ = false;
    fillError_.clear();
    return true;
}

StepState VReportPlan::Advance(std::string* error)
{
    if (!fillError_.empty()) {
        if (error) *error = fillError_;
        return StepState::Failed;
    }
    if (nextRecord_ < 0) return document_.State(error);
    const int n = int(Records.size());
    if (nextRecord_ < n) {
        // Drawing waits while the workers have a few pictures to write, so
        // the drawn pictures that wait for them stay few.
        if (*pending_ < MaxPendingPictures) {
            FillRecord(nextRecord_);
            document_.Progress(50 + 45 * nextRecord_ / n);
            ++nextRecord_;
        }
        return StepState::Running;
    }
    if (*pending_ > 0) return StepState::Running;
    nextRecord_ = -1;
    if (*writeFailed_) {
        fillError_ = "a picture could not be written in " + PictureFolder();
        return Advance(error);
    }
    QueueGlobals();
    document_.RunStep();
    return document_.State(error);
}

void VReportPlan::QueueGlobals()
{
    document_.Phase("  Fill records: ");

    // The oldest record's date, or today when every record is later.
    TDateTime oldest = Now();
    std::vector<std::string> models, serials;
    for (const ReportRecord& r : Records) {
        if (!r.Record) continue;
        oldest = std::min(oldest, r.Record->Info.DateTime);
        models.push_back(GetCameraModelName(byte(r.Record->Calib.DeviceType)));
        serials.push_back(VersionCodeToText(r.Record->Calib.DeviceSerial));
    }
    ReplaceText("#DocId", Texts.DocId);
    ReplaceText("#ObjType", Texts.ObjType);
    ReplaceText("#Location", Texts.Location);
    ReplaceText("#Operator", Texts.Operator);
    ReplaceText("#MDate", LocaleShortDate(oldest));
    ReplaceText("#RDate", LocaleShortDate(Now()));
    ReplaceText("#CamType", JoinDistinct(models));
    ReplaceText("#CamSerial", JoinDistinct(serials));
    document_.Phase("  Fill globals: ");

    document_.Progress(95);
    document_.MakePicturesInline();
    document_.Phase("  Convert to inline: ");
}

void VReportPlan::FillRecord(int index)
{
    if (index < 0 || index >= int(Records.size()) || !Records[std::size_t(index)].Record) return;
    VQuirnRecord& record = *Records[std::size_t(index)].Record;
    const std::string num = RecordNumber(index);
    const VArea* selectedArea = window_ ? window_->GetSelectedArea() : nullptr;

    ReplaceText("#Path_" + num, window_ ? window_->GetItemPath(&record) : std::string());
    ReplaceText("#Name_" + num, record.Info.Name.Text());
    ReplaceText("#Date_" + num, DateTimeToText(record.Info.DateTime, 2));
    ReplaceText("#Time_" + num, DateTimeToText(record.Info.DateTime, 3));
    ReplaceText("#CamType_" + num, GetCameraModelName(byte(record.Calib.DeviceType)));

    // Only the first occurrence of each parameter in the block.
    for (const char* name : {"Miejsce", "Nazwa_urządzenia", "Informacje", "Obciążenie"})
        ReplaceText(std::string("#") + name + "_" + num, Parameter(record, name), false);

    // The thermogram with its areas, the extremes of the selected area (of
    // the whole image without one) and the temperature cursor; picture,
    // statistics and legend in the values the window shows, in their unit.
    const byte displayType = window_ ? window_->DisplayType : byte(0);
    const byte unit = window_ ? window_->ValueUnit() : ShownUnit(false, Preferences.GeneralPrefs.TempUnit);
    VStatistics statistics;
    std::string picture;
    if (record.GetTempBuffer(&buffer_, displayType)) {
        const VFrame* frame = record.GetCurrentFrame();
        if (window_) window_->CalcStatistics(&record, selectedArea, statistics);
        bitmap_.SetSize(frame->Width, frame->Height);
        PrepareCanvas(bitmap_);
        DrawThermogram(&bitmap_, &record, &buffer_, displayType);
        const TRect whole(0, 0, frame->Width, frame->Height);
        TCanvas* canvas = bitmap_.Canvas();
        DrawAreas(canvas, &whole, &whole, &record.Areas, unit);
        if (window_ && statistics.Valid)
            DrawMinMaxMarkers(canvas, &whole, &whole, &statistics, window_->ZoomState.MinMaxMarkers, TempIcons, unit);
        if (record.ViewParams.IsoEnabled) DrawCursorMarker(canvas, &whole, &whole, &record.ViewParams, unit);
        picture = WritePicture(bitmap_, "image_" + num + ".png");
        if (selectedArea && window_) window_->CalcStatistics(&record, nullptr, statistics);
    }
    Replace("#Quirn_" + num, picture.empty() ? Segments{} : Segments{Picture(picture)});

    // The graphs, each after its area's description.
    Segments histograms, lines;
    const auto& extras = Records[std::size_t(index)].Extras;
    for (std::size_t j = 0; j < extras.size(); ++j) {
        VRecord* extra = extras[j];
        if (!extra) continue;
        const TRect rect(0, 0, GraphWidth, GraphHeight);
        Segments* into = nullptr;
        std::string description, name = "_" + num + "_" + std::to_string(j + 1) + ".png";
        if (auto* h = dynamic_cast<VHistogramRecord*>(extra)) {
            ClearWhite(bitmap_, GraphWidth, GraphHeight);
            DrawHistogram(bitmap_.Canvas(), &rect, h);
            description = h->Area.GetDescription();
            into = &histograms;
            name = "histogram" + name;
        } else if (auto* l = dynamic_cast<VLineGraphRecord*>(extra)) {
            ClearWhite(bitmap_, GraphWidth, GraphHeight);
            DrawLineGraph(bitmap_.Canvas(), &rect, l);
            description = l->Area.GetDescription();
            into = &lines;
            name = "line" + name;
        } else {
            continue;
        }
        const std::string file = WritePicture(bitmap_, name);
        into->push_back(Text(description));
        into->push_back(Mark(Segment::Kind::LineBreak));
        if (!file.empty()) into->push_back(Picture(file));
        into->push_back(Mark(Segment::Kind::LineBreak));
    }
    Replace("#Hist_" + num, histograms);
    Replace("#Line_" + num, lines);

    // The colour legend with the record's palette among the settings' ones.
    {
        TBitmap legend(LegendWidth, LegendHeight);
        ClearWhite(legend, LegendWidth, LegendHeight);
        const PaletteEntry* palette =
            Preferences.PaletteCount() > 0 ? Preferences.GetPalette(std::uint16_t(record.ViewParams.PaletteId)) : nullptr;
        const TRect rect(0, 0, LegendWidth, LegendHeight);
        const VViewParams shown = ShownScaleView(record, displayType);
        DrawTemperatureLegend(legend.Canvas(), &rect, palette ? palette->Colours : nullptr, &shown, unit);
        const std::string file = WritePicture(legend, "palette_" + num + ".png");
        if (!file.empty()) Replace("#Palette_" + num, {Picture(file)});
    }

    // The photo, or a text saying there is none.
    std::string photo;
    if (record.Foto.HasData()) {
        TBitmap bitmap;
        if (CopyFotoToBitmap(record.Foto, &bitmap)) photo = WritePicture(bitmap, "photo_" + num + ".png");
    }
    if (photo.empty())
        ReplaceText("#Photo_" + num, LanguageText(TextNoPhoto));
    else
        Replace("#Photo_" + num, {Picture(photo)});

    const VMeasureParams& m = record.MeasureParams;
    ReplaceText("#Emis_" + num, FloatToText(m.Emis, 3));
    ReplaceText("#Dist_" + num, m.Dist == FLT_MAX ? std::string() : Distance(m.Dist));
    ReplaceText("#Tamb_" + num, Temperature(m.TAmb, 1));
    ReplaceText("#Tatm_" + num, Temperature(m.TAtm, 1));
    ReplaceText("#Rhum_" + num, m.RHum == FLT_MAX ? std::string() : FloatToText(m.RHum * 100.0f, 0) + " %RH");
    ReplaceText("#Tmin_" + num, statistics.Valid ? Temperature(statistics.Min, 2, unit) : std::string());
    ReplaceText("#Tmax_" + num, statistics.Valid ? Temperature(statistics.Max, 2, unit) : std::string());
    ReplaceText("#Tavg_" + num, statistics.Valid ? Temperature(statistics.Average, 2, unit) : std::string());

    // The areas table: a header and one row per area with statistics.
    Segments table;
    if (record.Areas.InUse() > 0) {
        for (std::size_t c = 0; c < std::size(TextAreasHeader); ++c) {
            if (c > 0) table.push_back(Mark(Segment::Kind::Tab));
            table.push_back(Text(LanguageText(TextAreasHeader[c])));
        }
        for (int k = 0; k < record.Areas.InUse(); ++k) {
            const VArea* area = record.Areas.GetArea(k);
            VStatistics s;
            if (!area || !window_ || !window_->CalcStatistics(&record, area, s)) continue;
            const int kind = std::clamp(int(area->Kind), 0, AreaKindCount - 1);
            table.push_back(Mark(Segment::Kind::LineBreak));
            for (const std::string& cell : {std::to_string(k + 1), std::string(AreaKindNames[kind], strnlen(AreaKindNames[kind], sizeof AreaKindNames[kind])),
                                            Temperature(s.Min, 2, unit), Temperature(s.Max, 2, unit), Temperature(s.Average, 2, unit)}) {
                table.push_back(Mark(Segment::Kind::Tab));
                table.push_back(Text(cell));
            }
        }
    }
    Replace("#Areas_" + num, table);
    Replace("#Info_" + num, {});
}

bool VReportPlan::SaveReport()
{
    document_.SaveAs(ReportFileName);
    document_.RunStep();
    return true;
}

}  // namespace report
