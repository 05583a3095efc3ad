// The program on a real display opens copies of the sample project, each
// with one part's tag damaged, and saves a picture of the screen with the
// message each load shows (damaged-<part>.png in the output folder). Usage:
// quirn_damaged_parts_shot <output folder> <work folder> <source folder>.
// Fails unless each message names the item and the part, or when a picture
// is not saved.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

#include "core/tags/Tags.h"
#include "core/text/Globals.h"
#include "core/text/LanguageList.h"
#include "platform/base/Files.h"
#include "platform/forms/Application.h"
#include "shell/MainForm.h"
#include "view/MDIChild.h"
#include "shell/StartupForms.h"
#include "tests/support/ShotSetup.h"

namespace {

struct Copy {
    const char* item;
    std::uint32_t part;
    int partText;
    std::string file;
};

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

    TApplication app(argc, argv);
    CreateStartupForms();
    ProgramFolder = IncludeTrailingPathDelimiter(args.Source);

    int failed = 0;
    QTimer started;
    started.setInterval(100);
    QObject::connect(&started, &QTimer::timeout, [&] {
        if (!MainForm || !MainForm->FirstTickDone) return;
        started.stop();
        for (const Copy& c : copies) {
            const std::string out = IncludeTrailingPathDelimiter(args.Out) + "quirn-damaged-" + TagName(c.part) + ".png";
            // The load's message is modal: looked at, pictured and closed
            // from a timer while it waits.
            bool seen = false;
            QTimer box;
            box.setInterval(200);
            QObject::connect(&box, &QTimer::timeout, [&] {
                auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!message) return;
                box.stop();
                QTimer::singleShot(400, [&, message] {
                    const std::string text = message->text().toStdString();
                    const bool named = text.find(LanguageText(c.partText)) != std::string::npos &&
                                       (text.find(c.item) != std::string::npos ||
                                        text.find(LanguageText(9924009)) != std::string::npos);
                    const bool saved = Shot::GrabScreen(out);
                    std::printf("%s of %s: %s, %s\n", TagName(c.part), c.item, named ? "named" : "NOT NAMED",
                                saved ? out.c_str() : "NOT SAVED");
                    if (!named) std::fprintf(stderr, "the message: %s\n", text.c_str());
                    failed += !named || !saved;
                    seen = true;
                    message->accept();
                });
            });
            box.start();
            MainForm->OpenFile(c.file, false);
            box.stop();
            if (!seen) {
                std::fprintf(stderr, "no message for %s of %s\n", TagName(c.part), c.item);
                ++failed;
            }
        }
        // The damaged copies are not saved: the close asks nothing.
        for (TMDIChild* window : MainForm->ProjectWindows()) window->Modified = false;
        MainForm->Close();
    });
    started.start();
    app.Run();
    return failed == 0 ? 0 : 1;
}
