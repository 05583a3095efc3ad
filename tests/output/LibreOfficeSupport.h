#pragma once
// What the tests of the report document in a real LibreOffice share: the
// office's options for a test folder, a step run to its end, and readers
// of the files it writes.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRandomGenerator>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "output/report/LibreOfficeDocument.h"
#include "platform/forms/Services.h"
#include "tests/output/OfficeProcesses.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/SearchPath.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestApplication.h"

using report::LibreOfficeDocument;
using report::Segment;
using report::Segments;
using report::StepState;

namespace office_test {

inline const std::string Fixtures = std::string(QuirnSourceDir()) + "/tests/fixtures/report/";
// A fresh profile and a busy machine make LibreOffice slow to start.
constexpr int StepMs = 180000;

inline report::LibreOfficeOptions Options(const TempDir& dir)
{
    report::LibreOfficeOptions o = report::DefaultLibreOfficeOptions();
    o.Python = "/usr/bin/python3";
    o.Script = std::string(QuirnSourceDir()) + "/output/report/quirn_report.py";
    o.ProfileParent = dir.Path();
    // The office gets as long to start as the step it starts in.
    o.StartSeconds = StepMs / 1000;
    return o;
}

inline bool Step(report::ReportDocument& doc, std::string* error = nullptr, int ms = StepMs)
{
    TestApplication();  // replies arrive through its event loop
    doc.RunStep();
    WaitUntil([&] { return doc.State() != StepState::Running; }, ms);
    return doc.State(error) == StepState::Done;
}

inline Segments T(const std::string& text) { return {Segment{Segment::Kind::Text, text}}; }
inline Segment Pic(const std::string& path) { return Segment{Segment::Kind::Picture, path}; }
inline Segment Line() { return Segment{Segment::Kind::LineBreak, ""}; }

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

// The value of the attribute that follows `from` in an XML text.
inline std::string Attribute(const std::string& xml, std::size_t from, const std::string& name)
{
    const std::size_t at = xml.find(name + "=\"", from);
    if (at == std::string::npos) return {};
    const std::size_t begin = at + name.size() + 2;
    return xml.substr(begin, xml.find('"', begin) - begin);
}

// A length of ODF ("1.5in", "3.2cm", "12mm") in millimetres.
inline double Millimetres(const std::string& length)
{
    std::size_t used = 0;
    const double v = std::stod(length, &used);
    const std::string unit = length.substr(used);
    return unit == "in" ? v * 25.4 : unit == "cm" ? v * 10 : unit == "mm" ? v : -1;
}

// Frames of a flat ODT that measure w x h millimetres, to a tenth.
inline std::size_t FramesOfSize(const std::string& fodt, double w, double h)
{
    std::size_t n = 0;
    for (std::size_t p = fodt.find("<draw:frame "); p != std::string::npos; p = fodt.find("<draw:frame ", p + 1)) {
        const std::string tag = fodt.substr(p, fodt.find('>', p) - p);
        const std::string fw = Attribute(tag, 0, "svg:width"), fh = Attribute(tag, 0, "svg:height");
        if (!fw.empty() && !fh.empty() && std::abs(Millimetres(fw) - w) < 0.1 && std::abs(Millimetres(fh) - h) < 0.1)
            ++n;
    }
    return n;
}

// Paragraphs of a flat ODT whose style starts a new page.
inline std::size_t PageBreaks(const std::string& fodt)
{
    std::set<std::string> breaking;
    for (std::size_t p = fodt.find("<style:style "); p != std::string::npos; p = fodt.find("<style:style ", p + 1)) {
        const std::size_t end = fodt.find("</style:style>", p);
        if (fodt.substr(p, end - p).find("fo:break-before=\"page\"") != std::string::npos)
            breaking.insert(Attribute(fodt, p, "style:name"));
    }
    std::size_t n = 0;
    for (std::size_t p = fodt.find("<text:p "); p != std::string::npos; p = fodt.find("<text:p ", p + 1))
        n += breaking.count(Attribute(fodt, p, "text:style-name"));
    return n;
}

// Whether any process still runs in the group or names the profile folder.
inline bool RunLeftBehind(long long group, const std::string& profile)
{
    if (group > 0 && ::kill(-static_cast<pid_t>(group), 0) == 0) return true;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = ReadFile(entry.path().string() + "/cmdline");
        if (!profile.empty() && cmdline.find(profile) != std::string::npos) return true;
    }
    return false;
}

inline std::string WritePng(const TempDir& dir, const std::string& name, int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const std::string path = dir.File(name);
    image.save(QString::fromStdString(path), "PNG");
    return path;
}

// A PNG of random pixels, which no packer makes smaller.
inline std::string WriteNoisePng(const TempDir& dir, const std::string& name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(std::hash<std::string>()(name)));
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        random.fillRange(line, w);
    }
    const std::string path = dir.File(name);
    image.save(QString::fromStdString(path), "PNG", 100);
    return path;
}

// The files below folder, at any depth, whose names start with prefix and end with suffix.
inline std::set<std::string> FilesNamed(const std::string& folder, const std::string& prefix, const std::string& suffix)
{
    std::set<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= prefix.size() + suffix.size() && name.rfind(prefix, 0) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.insert(it->path().string());
    }
    return found;
}

// The names in a folder with the bytes of each.
inline std::map<std::string, std::string> FolderContents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        contents[entry.path().filename().string()] = ReadFile(entry.path().string());
    return contents;
}

inline mode_t Mode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace office_test
