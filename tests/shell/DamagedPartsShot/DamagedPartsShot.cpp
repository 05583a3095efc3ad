// The program on a real display, under a window manager, starts with a
// damaged long sequence named on its command line and must paint the load's
// message as it draws it, framed, over its first project window (a picture
// of the screen: damaged-at-startup.png). Then it opens copies of the
// sample project, each with one part's tag damaged, and saves a picture of the screen with the
// message each load shows (damaged-<part>.png in the output folder); then
// copies with one length of the sequence damaged in each of the shapes that
// once lost whole frames (damaged-<shape>.png); then a copy with the still's
// info and the sequence's RECORD both claiming no length, whose two
// thermograms must each come back as themselves, with their own frames and
// calibration (damaged-item-lengths.png, the sequence selected); then a
// copy of the still put among the sequence's frames while the sequence's
// length claims nothing: the sequence comes back whole, the copy beside it,
// and the message tells the copy put back and nothing lost
// (damaged-copy-among-frames.png). Usage:
// quirn_damaged_parts_shot <output folder> <work folder> <source folder>.
// Fails unless each part's message names the item and the part, each
// length's message counts as lost exactly the frames the sequence misses
// and no item, when the message at the start is missing or unpainted, or
// when a picture is not saved.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "core/records/QuirnRecord.h"
#include "core/records/RecordFactory.h"
#include "core/tags/Tags.h"
#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "view/MDIChild.h"
#include "shell/StartupForms.h"
#include "tests/support/ShotSetup.h"
#include "tests/support/WindowManagerSync.h"

namespace {

struct Copy {
    const char* item;
    std::uint32_t part;
    int partText;
    std::string file;
};

// A copy with one length of the sample's sequence damaged.
struct LengthCopy {
    const char* shape;
    // The damage, given the sequence's record and its list of frames.
    void (*damage)(byte* record, byte* frames);
    std::string file;
};

byte* Sequence(std::string& bytes)
{
    byte* file = reinterpret_cast<byte*>(bytes.data());
    for (std::size_t at = 8; at + 8 <= bytes.size(); at += TagGetLength(file + at))
        if (const byte* name = TagFindChild(file + at, Tag::RI_NAME, true);
            name && std::string(reinterpret_cast<const char*>(TagGetPayload(name))) == "IR000002")
            return file + at;
    return nullptr;
}

// The element of the top-level item named `name`, empty for none.
std::string ItemElement(const std::string& bytes, const char* name)
{
    const byte* file = reinterpret_cast<const byte*>(bytes.data());
    for (std::size_t at = 8; at + 8 <= bytes.size(); at += TagGetLength(file + at))
        if (const byte* n = TagFindChild(file + at, Tag::RI_NAME, true);
            n && std::string(reinterpret_cast<const char*>(TagGetPayload(n))) == name)
            return bytes.substr(at, TagGetLength(file + at));
    return {};
}

// The frame of the list at that index.
byte* Frame(byte* frames, int index)
{
    byte* frame = frames + 8;
    for (int i = 0; i < index; ++i) frame += TagGetLength(frame);
    return frame;
}

void SetLength(byte* element, std::uint32_t length) { TagStoreU32(element + 4, length); }

const LengthCopy LengthShapes[] = {
    {"record-ends-in-frames-list",
     [](byte* record, byte* frames) { SetLength(record, std::uint32_t(frames + 8 - record)); }, {}},
    {"frame-one-byte-short",
     [](byte*, byte* frames) { SetLength(Frame(frames, 10), TagGetLength(Frame(frames, 10)) - 1); }, {}},
    {"frame-nine-bytes-long",
     [](byte*, byte* frames) { SetLength(Frame(frames, 10), TagGetLength(Frame(frames, 10)) + 9); }, {}},
};

// The count that follows a line's text in the message, 0 without the line.
int Count(const std::string& message, int textId)
{
    const std::string text = LanguageText(textId);
    const std::size_t at = message.find(text);
    return at == std::string::npos ? 0 : std::atoi(message.c_str() + at + text.size());
}

// The sample's bytes with the tag of `part` below the item named `item`
// one bit off; empty when there is no such part.
std::string Damaged(std::string bytes, const char* item, std::uint32_t part)
{
    byte* file = reinterpret_cast<byte*>(bytes.data());
    for (std::size_t at = 8; at + 8 <= bytes.size(); at += TagGetLength(file + at)) {
        const byte* name = TagFindChild(file + at, Tag::RI_NAME, true);
        if (!name || std::string(reinterpret_cast<const char*>(TagGetPayload(name))) != item) continue;
        byte* e = TagFindChild(file + at, part, true);
        if (!e) return {};
        TagStoreU32(e, TagGetId(e) ^ 1u);
        return bytes;
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    Shot::Arguments args;
    if (!Shot::ParseArguments(argc, argv, "<output folder> <work folder> <source folder>", args)) return 2;
    Shot::FreshUserFolder(args.Folder);
    const std::string folder = IncludeTrailingPathDelimiter(args.Folder);
    const std::string sample = folder + "Sample project.vpr";
    if (!Shot::WriteSampleProject(sample)) return 1;
    std::string sound;
    if (!ReadFileToString(sample, sound)) return 1;
    std::vector<Copy> copies = {
        {"IR000001", Tag::CALIB, 9924029, {}},       {"IR000001", Tag::FOTO, 9924039, {}},
        {"IR000001", Tag::AREASLIST, 9924059, {}},   {"Findings", Tag::RTI_DATASIZE, 9924179, {}},
        {"Inspection checklist", Tag::LNK_FILENAME, 9924189, {}},
        {"Inspection notes", Tag::RI_NAME, 9924099, {}}, {"Boiler room", Tag::RI_PARAMS, 9924109, {}},
    };
    for (Copy& c : copies) {
        const std::string bytes = Damaged(sound, c.item, c.part);
        c.file = folder + "damaged-" + TagName(c.part) + ".vpr";
        if (bytes.empty() || !WriteFileReplacing(c.file, bytes)) {
            std::fprintf(stderr, "no damaged copy for %s of %s\n", TagName(c.part), c.item);
            return 1;
        }
    }

    std::vector<LengthCopy> lengths(std::begin(LengthShapes), std::end(LengthShapes));
    for (LengthCopy& c : lengths) {
        std::string bytes = sound;
        byte* record = Sequence(bytes);
        byte* frames = record ? TagFindChild(record, Tag::FRAMESLIST, true) : nullptr;
        if (!frames) return 1;
        c.damage(record, frames);
        c.file = folder + "damaged-" + c.shape + ".vpr";
        if (!WriteFileReplacing(c.file, bytes)) return 1;
    }

    const std::string itemLengths = folder + "damaged-item-lengths.vpr";
    {
        std::string bytes = sound;
        byte* sequence = Sequence(bytes);
        const std::size_t still = bytes.find(ItemElement(sound, "IR000001"));
        if (!sequence || ItemElement(sound, "IR000001").empty() || still == std::string::npos) return 1;
        SetLength(reinterpret_cast<byte*>(bytes.data()) + still + 8, 0);
        SetLength(sequence, 0);
        if (!WriteFileReplacing(itemLengths, bytes)) return 1;
    }

    // A copy of the still put between the sequence's frames 17 and 18, and
    // the sequence's RECORD claiming no length.
    const std::string copyAmongFrames = folder + "damaged-copy-among-frames.vpr";
    {
        std::string bytes = sound;
        byte* sequence = Sequence(bytes);
        byte* frames = sequence ? TagFindChild(sequence, Tag::FRAMESLIST, true) : nullptr;
        const std::string still = ItemElement(sound, "IR000001");
        if (!frames || still.empty()) return 1;
        const std::size_t at = std::size_t(Frame(frames, 18) - reinterpret_cast<byte*>(bytes.data()));
        SetLength(sequence, 0);
        bytes.insert(at, still);
        if (!WriteFileReplacing(copyAmongFrames, bytes)) return 1;
    }

    // Small enough to load at once: the message opens from inside the first
    // show of the window the command line opens, while the main window
    // itself has only just been shown.
    const std::string atStartup = folder + "damaged-at-startup.vpr";
    if (!SampleProject::WriteLongSequence(atStartup, 20, 160, 120) ||
        !SampleProject::DamageLongSequence(atStartup, SampleProject::SequenceDamage::InfoLengthZero, 10))
        return 1;

    TApplication app(argc, argv);
    QProcess wm;
    if (!Shot::StartWindowManager(wm)) return 1;
    CreateStartupForms();
    ProgramFolder = IncludeTrailingPathDelimiter(args.Source);
    MainForm->CommandLine = {atStartup};

    int failed = 0;
    bool startupTold = false;
    QTimer startupBox;
    startupBox.setInterval(200);
    QObject::connect(&startupBox, &QTimer::timeout, [&] {
        auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!message) return;
        startupBox.stop();
        Shot::WaitSettled(message);
        // Unpainted, the screen shows the box's client area black.
        const double covered = Shot::CoveredShare(message);
        const bool painted = Shot::Framed(message) && covered < 0.05;
        std::printf("the message at the start: %s (%.0f%% of it not as drawn)\n",
                    painted ? "painted" : "NOT PAINTED", covered * 100);
        const std::string out = IncludeTrailingPathDelimiter(args.Out) + "quirn-damaged-at-startup.png";
        const bool saved = Shot::GrabScreen(out);
        std::printf("  %s\n", saved ? out.c_str() : "PICTURE NOT SAVED");
        failed += !painted || !saved;
        startupTold = true;
        message->accept();
    });
    startupBox.start();
    QTimer started;
    started.setInterval(100);
    QObject::connect(&started, &QTimer::timeout, [&] {
        if (!MainForm || !MainForm->FirstTickDone) return;
        // The window of the command line has done loading.
        const std::vector<TMDIChild*> opened = MainForm->ProjectWindows();
        if (opened.empty() || opened.front()->WindowState == wsLoadProject) return;
        started.stop();
        startupBox.stop();
        if (!startupTold) {
            std::fprintf(stderr, "no message for %s\n", atStartup.c_str());
            ++failed;
        }
        // Opens the file and hands the load's message, which is modal, to
        // `look` from a timer while it waits; the picture is taken then.
        const auto open = [&](const std::string& file, const std::string& out,
                              const std::function<bool(const std::string&)>& look, bool toldAlways = true) {
            bool seen = false;
            QTimer box;
            box.setInterval(200);
            QObject::connect(&box, &QTimer::timeout, [&] {
                auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!message) return;
                box.stop();
                QTimer::singleShot(400, [&, message] {
                    const std::string text = message->text().toStdString();
                    const bool told = look(text);
                    const bool saved = Shot::GrabScreen(out);
                    std::printf("  %s\n", saved ? out.c_str() : "PICTURE NOT SAVED");
                    if (!told) std::fprintf(stderr, "the message: %s\n", text.c_str());
                    failed += !told || !saved;
                    seen = true;
                    message->accept();
                });
            });
            box.start();
            MainForm->OpenFile(file, false);
            box.stop();
            if (!seen && toldAlways) {
                std::fprintf(stderr, "no message for %s\n", file.c_str());
                ++failed;
            }
        };
        const std::string out = IncludeTrailingPathDelimiter(args.Out) + "quirn-damaged-";
        for (const Copy& c : copies)
            open(c.file, out + TagName(c.part) + ".png", [&c](const std::string& text) {
                const bool named = text.find(LanguageText(c.partText)) != std::string::npos &&
                                   (text.find(c.item) != std::string::npos ||
                                    text.find(LanguageText(9924009)) != std::string::npos);
                std::printf("%s of %s: %s\n", TagName(c.part), c.item, named ? "named" : "NOT NAMED");
                return named;
            });
        for (const LengthCopy& c : lengths) {
            int lost = -1, items = -1;
            open(c.file, out + c.shape + ".png", [&](const std::string& text) {
                lost = Count(text, 9920709);
                items = Count(text, 9920719);
                return true;
            });
            // What the window holds, once the message is closed.
            TMDIChild* window = MainForm->ActiveProjectWindow();
            const VQuirnRecord* record =
                window && Shot::SelectItem(*window, "IR000002") ? window->GetSelectedRecord() : nullptr;
            const int kept = record ? record->Frames.GetCount() : 0;
            const bool counted = items == 0 && lost >= 0 && kept + lost == SampleProject::SequenceFrames;
            std::printf("%s: %d frames kept, %d told lost, %d items told lost: %s\n", c.shape, kept, lost, items,
                        counted ? "counted" : "NOT AS LOST");
            failed += !counted;
        }
        {
            bool lossTold = false;
            open(itemLengths, out + "item-lengths-message.png", [&](const std::string& text) {
                lossTold = Count(text, 9920709) || Count(text, 9920719);
                return !lossTold;
            }, false);
            TMDIChild* window = MainForm->ActiveProjectWindow();
            int asThemselves = 0;
            for (const char* name : {"IR000001", "IR000002"}) {
                const VQuirnRecord* record =
                    window && Shot::SelectItem(*window, name) ? window->GetSelectedRecord() : nullptr;
                std::string element;
                if (record) {
                    element.resize(std::size_t(GetRecordTagSize(record)));
                    MakeRecordTag(record, reinterpret_cast<byte*>(element.data()), int(element.size()));
                }
                const bool same = record && element == ItemElement(sound, name);
                std::printf("item lengths: %s %s, %d frames\n", name, same ? "as itself" : "NOT AS ITSELF",
                            record ? record->Frames.GetCount() : 0);
                asThemselves += same;
            }
            // The sequence selected, its own frames and temperatures shown.
            if (window) Shot::WaitSettled(window);
            const bool saved = Shot::GrabScreen(out + "item-lengths.png");
            std::printf("  %s\n", saved ? (out + "item-lengths.png").c_str() : "PICTURE NOT SAVED");
            failed += asThemselves != 2 || lossTold || !saved;
        }
        {
            bool truthful = false;
            open(copyAmongFrames, out + "copy-among-frames-message.png", [&](const std::string& text) {
                truthful = Count(text, 9920709) == 0 && Count(text, 9920719) == 0 && Count(text, 9920699) == 1 &&
                        text.find(LanguageText(9920739)) != std::string::npos;
                return truthful;
            });
            TMDIChild* window = MainForm->ActiveProjectWindow();
            const VQuirnRecord* record =
                window && Shot::SelectItem(*window, "IR000002") ? window->GetSelectedRecord() : nullptr;
            std::string element;
            if (record) {
                element.resize(std::size_t(GetRecordTagSize(record)));
                MakeRecordTag(record, reinterpret_cast<byte*>(element.data()), int(element.size()));
            }
            const bool same = record && element == ItemElement(sound, "IR000002");
            std::printf("copy among frames: IR000002 %s, %d frames; the message %s\n",
                        same ? "as itself" : "NOT AS ITSELF", record ? record->Frames.GetCount() : 0,
                        truthful ? "true" : "UNTRUE");
            if (window) Shot::WaitSettled(window);
            const bool saved = Shot::GrabScreen(out + "copy-among-frames.png");
            std::printf("  %s\n", saved ? (out + "copy-among-frames.png").c_str() : "PICTURE NOT SAVED");
            failed += !same || !saved;
        }
        // The damaged copies are not saved: the close asks nothing.
        for (TMDIChild* window : MainForm->ProjectWindows()) window->Modified = false;
        MainForm->Close();
    });
    started.start();
    app.Run();
    wm.terminate();
    wm.waitForFinished(5000);
    return failed == 0 ? 0 : 1;
}
