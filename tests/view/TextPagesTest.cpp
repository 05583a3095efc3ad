// The RTF codec, the plain-text and rich-text pages and the file-link page.
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <tuple>
#include <vector>

#include "core/text/NumberFormat.h"
#include "platform/base/Files.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/Printer.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Graphics.h"
#include "tests/view/ProjectWindowSupport.h"
#include "view/RichTextDocument.h"
#include "view/Rtf.h"

namespace {

// A document with a table and a picture, as a word processor writes them.
const char kTableAndPicture[] =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "\\pard\\f0\\fs20 Measured values\\par\r\n"
    "\\trowd\\cellx2000\\cellx4000 Point\\cell Value\\cell\\row\r\n"
    "\\trowd\\cellx2000\\cellx4000 A\\cell \\cf1 62 \\'b0C\\cf0\\cell\\row\r\n"
    "{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a0000000d49484452}\\par\r\n"
    "}";

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

TColor BoxPixel(TPaintBox* box, int x, int y)
{
    TBitmap copy;
    copy.Assign(box->Buffer());
    return copy.Canvas()->Pixel(x, y);
}

TTreeNode* NodeNamed(TMDIChild* w, const std::string& name)
{
    for (TTreeNode* n = w->TreeView->First(); n; n = TProjectTree::Next(n))
        if (NodeText(n).toStdString() == name) return n;
    return nullptr;
}

}  // namespace

TEST(Rtf, ReadsTheEditorsFormatting)
{
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial;}{\\f1\\fnil Courier New;}}"
        "{\\colortbl ;\\red0\\green128\\blue255;}\\viewkind4\\uc1"
        "\\pard\\qc\\fi-200\\li400\\ri100\\f1\\fs28 Title\\par"
        "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}\\f0\\fs20 a \\b bold\\b0  \\i it\\i0  "
        "\\ul u\\ulnone\\tab\\cf1 blue\\cf0\\par"
        "\\pard\\qr \\'9a\\u269?\\u-10179?\\u-8704?{\\*\\unknown skipped}{\\stylesheet x}\\bin3 {}}end}";
    RtfDocument doc;
    ASSERT_TRUE(ReadRtf(rtf, doc));
    ASSERT_EQ(doc.Fonts.size(), 2u);
    EXPECT_EQ(doc.Fonts[0].Name, "Arial");
    EXPECT_EQ(doc.Fonts[0].Charset, 238);
    EXPECT_EQ(doc.Fonts[1].Name, "Courier New");
    ASSERT_EQ(doc.Colours.size(), 2u);
    EXPECT_TRUE(doc.Colours[0].Auto);
    EXPECT_EQ(doc.Colours[1].Value, TColor(0xFF8000));
    ASSERT_EQ(doc.Paragraphs.size(), 3u);
    const RtfParagraph& title = doc.Paragraphs[0];
    EXPECT_EQ(title.Align, RtfAlign::Center);
    EXPECT_EQ(title.FirstIndent, -200);
    EXPECT_EQ(title.LeftIndent, 400);
    EXPECT_EQ(title.RightIndent, 100);
    ASSERT_EQ(title.Runs.size(), 1u);
    EXPECT_EQ(title.Runs[0].Font, 1);
    EXPECT_EQ(title.Runs[0].HalfPoints, 28);
    const RtfParagraph& list = doc.Paragraphs[1];
    EXPECT_TRUE(list.Bullet);
    EXPECT_EQ(list.Align, RtfAlign::Left);
    EXPECT_EQ(list.Text(), "a bold it u\tblue");
    bool boldRun = false, italicRun = false, underlined = false, blue = false;
    for (const RtfRun& r : list.Runs) {
        boldRun |= r.Bold && r.Text == "bold";
        italicRun |= r.Italic && r.Text == "it";
        underlined |= r.Underline && r.Text == "u";
        blue |= r.Colour == 1 && r.Text == "blue";
    }
    EXPECT_TRUE(boldRun && italicRun && underlined && blue);
    // Code page byte, \u with its fallback, a surrogate pair; skipped groups
    // and the binary bytes leave nothing.
    EXPECT_EQ(doc.Paragraphs[2].Align, RtfAlign::Right);
    EXPECT_EQ(doc.Paragraphs[2].Text(),
              "\xC5\xA1\xC4\x8D\xF0\x9F\x98\x80"
              "end");
}

TEST(Rtf, HostileInputStaysBounded)
{
    RtfDocument doc;
    EXPECT_FALSE(ReadRtf("plain text", doc));
    EXPECT_TRUE(doc.Paragraphs.empty());
    const std::string cases[] = {
        "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " after}",
        "{\\rtf1 \\bin999999999 abc}",
        "{\\rtf1 \\'",
        "{\\rtf1 \\u-99999999999999999999 x\\fs99999999999 y}",
        "{\\rtf1 }}}}} {\\fonttbl{\\f1 never closed",
        "{\\rtf1 \\f5 \\cf7 text before the tables{\\fonttbl{\\f5 Late;}}}",
    };
    for (const std::string& c : cases) {
        ASSERT_TRUE(ReadRtf(c, doc));
        for (const RtfParagraph& p : doc.Paragraphs)
            for (const RtfRun& r : p.Runs) {
                EXPECT_LT(r.Font, int(doc.Fonts.size()));
                EXPECT_LT(r.Colour, std::max<int>(1, int(doc.Colours.size())));
            }
    }
    ASSERT_TRUE(ReadRtf(cases[0], doc));
    ASSERT_EQ(doc.Paragraphs.size(), 1u);
    EXPECT_EQ(doc.Paragraphs[0].Text(), " after");
}

TEST(Rtf, WrittenDocumentsReadBackTheSame)
{
    RtfDocument doc;
    doc.Fonts = {{"Arial", 238}, {"Courier {New}", 0}};
    doc.Colours = {RtfColour(), {false, 0x0000FF}};
    RtfParagraph p;
    p.Align = RtfAlign::Right;
    p.FirstIndent = 300;
    p.Bullet = true;
    RtfRun plain;
    plain.Font = 0;
    plain.Text = "Zażółć {gęślą} \\ jaźń\t€ ∑";
    RtfRun bold = plain;
    bold.Bold = true;
    bold.Font = 1;
    bold.Colour = 1;
    bold.HalfPoints = 40;
    bold.Text = "bold";
    p.Runs = {plain, bold};
    // An empty paragraph whose mark is in the bold run's format.
    RtfParagraph blank;
    blank.Mark = bold;
    blank.Mark.Text.clear();
    doc.Paragraphs = {p, blank};
    const std::string rtf = WriteRtf(doc);
    EXPECT_NE(rtf.find("\\ansicpg1250"), std::string::npos);
    // Beyond ASCII: \uN with the code page's byte, or "?" where it has none.
    EXPECT_NE(rtf.find("\\u380\\'bf"), std::string::npos);
    EXPECT_NE(rtf.find("\\u8721?"), std::string::npos);
    RtfDocument back;
    ASSERT_TRUE(ReadRtf(rtf, back));
    ASSERT_EQ(back.Paragraphs.size(), 2u);
    EXPECT_EQ(back.Paragraphs[0].Text(), plain.Text + "bold");
    EXPECT_EQ(back.Paragraphs[0].Align, RtfAlign::Right);
    EXPECT_EQ(back.Paragraphs[0].FirstIndent, 300);
    EXPECT_TRUE(back.Paragraphs[0].Bullet);
    EXPECT_FALSE(back.Paragraphs[1].Bullet);
    ASSERT_EQ(back.Paragraphs[0].Runs.size(), 2u);
    const RtfRun& b = back.Paragraphs[0].Runs[1];
    EXPECT_TRUE(b.Bold);
    EXPECT_EQ(b.HalfPoints, 40);
    EXPECT_EQ(back.Fonts[std::size_t(b.Font)].Name, "Courier New");
    EXPECT_EQ(back.Colours[std::size_t(b.Colour)].Value, TColor(0x0000FF));
    EXPECT_EQ(back.Fonts[0].Charset, 238);
    EXPECT_TRUE(back.Paragraphs[1].Runs.empty());
    EXPECT_TRUE(back.Paragraphs[1].Mark.SameFormat(b));
}

class TextPagesTest : public ProjectWindowTest {
protected:
    TMDIChild* OpenSample()
    {
        name = dir.File("sample.vpr");
        EXPECT_TRUE(SampleProject::Write(name));
        return Open(name);
    }
    // The sample's "Findings" page in its editor, with the keyboard, and
    // how its last loaded paragraph is drawn.
    struct FindingsPage {
        TMDIChild* window;
        QTextEdit* edit;
        int blocks;
        QString family;
        qreal pointSize;
        qreal line;
    };
    FindingsPage OpenFindings()
    {
        TMDIChild* w = OpenSample();
        w->TreeView->setCurrentItem(NodeNamed(w, "Findings"));
        QTextEdit* edit = w->RichTextEdit;
        edit->setFocus();
        QApplication::processEvents();
        const QTextBlock loaded = edit->document()->lastBlock();
        const QFontInfo font(loaded.begin().fragment().charFormat().font().resolve(edit->document()->defaultFont()));
        return {w,
                edit,
                edit->document()->blockCount(),
                font.family(),
                font.pointSizeF(),
                loaded.layout()->lineAt(0).height()};
    }
    // The editor's page without its cursor, at one width for every window.
    static QImage EditorPicture(TMDIChild* window)
    {
        QTextEdit* edit = window->RichTextEdit;
        edit->setFixedWidth(560);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        edit->clearFocus();
        QApplication::processEvents();
        return edit->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    std::string name;
};

TEST_F(TextPagesTest, AnUntouchedRichTextKeepsItsBytesAndATypedBoldWordIsStored)
{
    TMDIChild* w = OpenSample();
    const std::string original = FileBytes(name);
    TTreeNode* findings = NodeNamed(w, "Findings");
    ASSERT_TRUE(findings);
    w->TreeView->setCurrentItem(findings);
    EXPECT_EQ(w->Notebook->currentWidget(), w->RichTextPage);
    EXPECT_NE(w->RichTextEdit->toPlainText().toStdString().find("feed pump motor"), std::string::npos);
    w->RichTextEditEnter();
    w->RichTextEditExit();
    w->TreeView->setCurrentItem(NodeNamed(w, "Inspection notes"));
    w->Modified = true;
    const std::string same = dir.File("same.vpr");
    ASSERT_TRUE(w->SaveProject(same));
    EXPECT_EQ(FileBytes(same), original);

    // A bold word typed at the end and saved without leaving the editor.
    w->TreeView->setCurrentItem(findings);
    w->RichTextEditEnter();
    QTextCursor cursor = w->RichTextEdit->textCursor();
    cursor.movePosition(QTextCursor::End);
    w->RichTextEdit->setTextCursor(cursor);
    w->RichTextEdit->insertPlainText(" ");
    w->RichTextBoldBtn->click();
    w->RichTextEdit->insertPlainText("Urgent");
    EXPECT_TRUE(w->Modified);
    services.FileAnswers.push_back({{dir.File("edited.vpr")}});
    w->SaveAs();
    EXPECT_FALSE(w->Modified);

    TMDIChild* again = Open(dir.File("edited.vpr"));
    auto* record = dynamic_cast<VRichTextRecord*>(NodeNamed(again, "Findings")->Record());
    ASSERT_TRUE(record);
    const std::string rtf = record->GetData();
    RtfDocument doc;
    ASSERT_TRUE(ReadRtf(rtf, doc));
    bool found = false;
    for (const RtfParagraph& p : doc.Paragraphs)
        for (const RtfRun& r : p.Runs) found |= r.Bold && r.Text == "Urgent";
    EXPECT_TRUE(found);
    std::ofstream(dir.File("edited.rtf"), std::ios::binary) << rtf;
    const std::string text = Output("unrtf --text '" + dir.File("edited.rtf") + "' 2>/dev/null");
    EXPECT_NE(text.find("Urgent"), std::string::npos) << text;
    EXPECT_NE(text.find("feed pump motor"), std::string::npos);
    const std::string html = Output("unrtf --html '" + dir.File("edited.rtf") + "' 2>/dev/null");
    EXPECT_NE(html.find("<b>Urgent</b>"), std::string::npos) << html;
}

// Bold and italic chosen at the end of the findings page are that page's:
// a rich text added next starts, and is saved, in the document's own format.
TEST_F(TextPagesTest, ANewRichTextStartsPlainAfterAPageEndedInBoldItalic)
{
    const FindingsPage page = OpenFindings();
    TMDIChild* w = page.window;
    QTest::keyClick(page.edit, Qt::Key_End, Qt::ControlModifier);
    QTest::mouseClick(w->RichTextBoldBtn, Qt::LeftButton);
    QTest::mouseClick(w->RichTextItalicBtn, Qt::LeftButton);
    ASSERT_TRUE(page.edit->currentCharFormat().fontItalic());

    w->PAddRichTextItem->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w->Notebook->currentWidget(), w->RichTextPage);
    EXPECT_FALSE(w->RichTextBoldBtn->isChecked());
    EXPECT_FALSE(w->RichTextItalicBtn->isChecked());
    page.edit->setFocus();
    QTest::keyClicks(page.edit, "Plain words");
    services.FileAnswers.push_back({{dir.File("added.vpr")}});
    w->SaveAs();

    TMDIChild* again = Open(dir.File("added.vpr"));
    auto* record = dynamic_cast<VRichTextRecord*>(NodeNamed(again, LanguageText(9909059))->Record());
    ASSERT_TRUE(record);
    RtfDocument doc;
    ASSERT_TRUE(ReadRtf(record->GetData(), doc));
    std::string text;
    for (const RtfParagraph& p : doc.Paragraphs)
        for (const RtfRun& r : p.Runs) {
            text += r.Text;
            EXPECT_FALSE(r.Bold || r.Italic) << r.Text;
        }
    EXPECT_EQ(text, "Plain words");
}

// A line of the findings page with a bold value inside, selected with the
// keys: each style button changes its own property over the whole line and
// keeps the other two as each part of the line had them.
TEST_F(TextPagesTest, EachStyleButtonChangesOnlyItsOwnPropertyOverTheSelection)
{
    struct Style {
        const char* button;
        bool (*has)(const QTextCharFormat&);
    };
    const Style styles[] = {
        {"RichTextBoldBtn", [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; }},
        {"RichTextItalicBtn", [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {"RichTextUnderlineBtn", [](const QTextCharFormat& f) { return f.fontUnderline(); }},
    };
    // Each character of the line's three properties.
    auto formats = [&](QTextEdit* edit) {
        std::vector<std::array<bool, 3>> chars;
        for (auto it = edit->document()->findBlockByNumber(1).begin(); !it.atEnd(); ++it) {
            std::array<bool, 3> has{};
            for (std::size_t s = 0; s < 3; ++s) has[s] = styles[s].has(it.fragment().charFormat());
            chars.insert(chars.end(), std::size_t(it.fragment().length()), has);
        }
        return chars;
    };
    for (std::size_t clicked = 0; clicked < std::size(styles); ++clicked) {
        SCOPED_TRACE(styles[clicked].button);
        const FindingsPage page = OpenFindings();
        const auto before = formats(page.edit);
        QTest::keyClick(page.edit, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(page.edit, Qt::Key_Down);
        QTest::keyClick(page.edit, Qt::Key_Home);
        QTest::keyClick(page.edit, Qt::Key_End, Qt::ShiftModifier);
        const std::size_t selected = std::size_t(page.edit->textCursor().selectedText().size());
        ASSERT_TRUE(page.edit->textCursor().selectedText().contains("62 "));
        ASSERT_FALSE(page.edit->currentCharFormat().fontItalic() || page.edit->currentCharFormat().fontUnderline());
        QTest::mouseClick(page.window->findChild<QToolButton*>(styles[clicked].button), Qt::LeftButton);

        const auto after = formats(page.edit);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t c = 0; c < after.size(); ++c)
            for (std::size_t s = 0; s < 3; ++s)
                EXPECT_EQ(after[c][s], s == clicked && c < selected ? true : before[c][s])
                    << styles[s].button << " at character " << c;
    }
}

// End, Enter, Enter and a word typed on a loaded page: two new paragraphs,
// the word in the font of the paragraph it follows, on the screen as in the
// file saved and opened again.
TEST_F(TextPagesTest, EnterTwiceAtTheEndKeepsTheLoadedFontOnScreenAndInTheFile)
{
    const FindingsPage page = OpenFindings();
    TMDIChild* w = page.window;
    QTextEdit* edit = page.edit;
    const int blocks = page.blocks;
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "Next");

    // What the editor shows: the typed word two paragraphs on, as tall as
    // the line it follows.
    auto shown = [](QTextEdit* e) {
        const QTextBlock block = e->document()->lastBlock();
        const QTextCharFormat f = block.begin().fragment().charFormat();
        return std::tuple(block.text().toStdString(), QFontInfo(f.font().resolve(e->document()->defaultFont())),
                          block.layout()->lineCount() > 0 ? block.layout()->lineAt(0).height() : 0.0);
    };
    ASSERT_EQ(edit->document()->blockCount(), blocks + 2);
    EXPECT_TRUE(edit->document()->findBlockByNumber(blocks).text().isEmpty());
    const auto [text, font, line] = shown(edit);
    EXPECT_EQ(text, "Next");
    EXPECT_EQ(font.family(), page.family);
    EXPECT_EQ(font.pointSizeF(), page.pointSize);
    EXPECT_EQ(line, page.line);

    // Saved and opened again: the same.
    services.FileAnswers.push_back({{dir.File("typed.vpr")}});
    w->SaveAs();
    TMDIChild* again = Open(dir.File("typed.vpr"));
    again->TreeView->setCurrentItem(NodeNamed(again, "Findings"));
    QApplication::processEvents();
    ASSERT_EQ(again->RichTextEdit->document()->blockCount(), blocks + 2);
    const auto [textAgain, fontAgain, lineAgain] = shown(again->RichTextEdit);
    EXPECT_EQ(textAgain, "Next");
    EXPECT_EQ(fontAgain.family(), font.family());
    EXPECT_EQ(fontAgain.pointSizeF(), font.pointSizeF());
    EXPECT_EQ(lineAgain, line);
}

// Keys pressed on the loaded page leave blank lines and a typed word; the
// page saved and opened again shows the very pixels the editor showed: each
// blank line as tall as the text it was made from, the word in its font.
TEST_F(TextPagesTest, APageSavedAfterEnterShowsWhatTheEditorShowed)
{
    struct Case {
        const char* what;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        const char* typed;
    };
    const Case cases[] = {
        {"Enter twice at the end", {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Return, {}}, {Qt::Key_Return, {}}}, "Next"},
        {"Enter three times at the end",
         {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Return, {}}, {Qt::Key_Return, {}}, {Qt::Key_Return, {}}},
         "Next"},
        {"keypad Enter twice after the bold title",
         {{Qt::Key_Home, Qt::ControlModifier}, {Qt::Key_End, {}}, {Qt::Key_Enter, Qt::KeypadModifier},
          {Qt::Key_Enter, Qt::KeypadModifier}},
         "Summary"},
        {"Enter twice in the middle of a paragraph",
         {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Home, {}}, {Qt::Key_Right, {}}, {Qt::Key_Return, {}},
          {Qt::Key_Return, {}}},
         "x"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FindingsPage page = OpenFindings();
        TMDIChild* w = page.window;
        QTextEdit* edit = page.edit;
        const int blocks = page.blocks;
        for (const auto& [key, modifiers] : c.keys) QTest::keyClick(edit, key, modifiers);
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->document()->blockCount(), blocks + int(std::count_if(c.keys.begin(), c.keys.end(), [](const auto& k) {
                                                              return k.first == Qt::Key_Return || k.first == Qt::Key_Enter;
                                                          })));
        const QImage typed = EditorPicture(w);

        const std::string file = dir.File("typed" + std::to_string(n++) + ".vpr");
        services.FileAnswers.push_back({{file}});
        w->SaveAs();
        TMDIChild* again = Open(file);
        again->TreeView->setCurrentItem(NodeNamed(again, "Findings"));
        const QImage reopened = EditorPicture(again);
        ASSERT_EQ(typed.size(), reopened.size());
        int firstRow = -1;
        for (int y = 0; y < typed.height() && firstRow < 0; ++y)
            for (int x = 0; x < typed.width(); ++x)
                if (typed.pixel(x, y) != reopened.pixel(x, y)) {
                    firstRow = y;
                    break;
                }
        EXPECT_EQ(firstRow, -1) << "the saved page shows otherwise from row " << firstRow;
    }
}

// A bulleted item typed after the loaded text and ended with Enter on the
// empty item after it: the list ends there, and the word typed next is in
// the loaded text's font on the screen, as in the file saved and opened
// again.
TEST_F(TextPagesTest, EnterOnAnEmptyBulletEndsTheListInTheTextsFont)
{
    const FindingsPage page = OpenFindings();
    TMDIChild* w = page.window;
    QTextEdit* edit = page.edit;
    const int blocks = page.blocks;
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::mouseClick(w->RichTextBulletsBtn, Qt::LeftButton);
    edit->setFocus();
    QTest::keyClicks(edit, "item");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, "after");
    QApplication::processEvents();

    ASSERT_EQ(edit->document()->blockCount(), blocks + 2);
    const QTextBlock item = edit->document()->findBlockByNumber(blocks);
    const QTextBlock after = edit->document()->lastBlock();
    EXPECT_EQ(item.text(), "item");
    EXPECT_TRUE(item.textList());
    EXPECT_EQ(after.text(), "after");
    EXPECT_FALSE(after.textList());
    EXPECT_EQ(after.blockFormat().indent(), 0);
    const QFontInfo font(after.begin().fragment().charFormat().font().resolve(edit->document()->defaultFont()));
    EXPECT_EQ(font.family().toStdString(), page.family.toStdString());
    EXPECT_EQ(font.pointSizeF(), page.pointSize);
    EXPECT_EQ(after.layout()->lineAt(0).height(), page.line);

    const QImage typed = EditorPicture(w);
    services.FileAnswers.push_back({{dir.File("list.vpr")}});
    w->SaveAs();
    TMDIChild* again = Open(dir.File("list.vpr"));
    again->TreeView->setCurrentItem(NodeNamed(again, "Findings"));
    EXPECT_TRUE(EditorPicture(again) == typed) << "the saved page shows otherwise";
}

TEST_F(TextPagesTest, AnOpenedRtfIsStoredAsReadAndTooLargeDocumentsAreRefused)
{
    TMDIChild* w = OpenSample();
    TTreeNode* findings = NodeNamed(w, "Findings");
    w->TreeView->setCurrentItem(findings);
    auto* record = dynamic_cast<VRichTextRecord*>(findings->Record());
    const std::string fixture = dir.File("table.rtf");
    std::ofstream(fixture, std::ios::binary) << kTableAndPicture;
    services.FileAnswers.push_back({{fixture}});
    w->RichTextOpenBtnClick();
    EXPECT_EQ(record->GetData(), kTableAndPicture);
    EXPECT_NE(w->RichTextEdit->toPlainText().toStdString().find("Point\tValue"), std::string::npos);
    EXPECT_EQ(w->editedRichNode, nullptr);
    // Selected again and left: still the file's bytes.
    w->TreeView->setCurrentItem(NodeNamed(w, "Inspection notes"));
    w->TreeView->setCurrentItem(findings);
    w->RichTextEditEnter();
    w->TreeView->setCurrentItem(NodeNamed(w, "Inspection notes"));
    EXPECT_EQ(record->GetData(), kTableAndPicture);

    // Typing right after an Open still reaches the record.
    w->TreeView->setCurrentItem(findings);
    w->RichTextEdit->insertPlainText("Added ");
    w->TreeView->setCurrentItem(NodeNamed(w, "Inspection notes"));
    EXPECT_NE(record->GetData().find("Added"), std::string::npos);
    record->SetData(kTableAndPicture);

    // Over 65 536 bytes: refused with a message, the record unchanged.
    w->TreeView->setCurrentItem(findings);
    w->RichTextEditEnter();
    w->RichTextEdit->insertPlainText(QString(70000, QChar(0x0161)));
    w->TreeView->setCurrentItem(NodeNamed(w, "Inspection notes"));
    EXPECT_EQ(record->GetData(), kTableAndPicture);
    ASSERT_FALSE(services.Boxes.empty());
    EXPECT_EQ(services.Boxes.back().text, LanguageText(9920659));
}

TEST_F(TextPagesTest, PlainTextIsCutToTheFieldAndColourChangesCount)
{
    TMDIChild* w = OpenSample();
    TTreeNode* notes = NodeNamed(w, "Inspection notes");
    w->TreeView->setCurrentItem(notes);
    EXPECT_NE(w->PlainTextMemo->toPlainText().toStdString().find("Boiler room inspection"), std::string::npos);
    w->PlainTextMemoEnter();
    w->PlainTextMemo->setPlainText(QString(70000, 'x'));
    EXPECT_TRUE(w->Modified);
    QApplication::processEvents();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920661)});
    // A cut writes the page back first.
    w->PCopyItemClick();
    auto* record = dynamic_cast<VPlainTextRecord*>(notes->Record());
    EXPECT_EQ(record->Text.Length(), 65535u);

    w->Modified = false;
    services.ColourAnswers.push_back(TColor(0x00FF00));
    w->PlainTextBackColorBtnClick();
    EXPECT_EQ(record->BackColor, TColor(0x00FF00));
    EXPECT_TRUE(w->Modified);

    // A removed node is forgotten by the page: no write into a freed record.
    services.Answers.push_back(IDOK);
    w->PRemoveItemClick();
    EXPECT_EQ(w->editedPlainNode, nullptr);
    w->PlainTextMemoExit();
}

// A page near its 65 535 bytes takes keys and pastes only while they fit
// (a line end takes two bytes, a letter like "é" two, "€" three), says so
// once for each refused input, and saves exactly what it shows.
TEST_F(TextPagesTest, AFullPlainTextPageRefusesWhatItCannotSaveAndSaysSo)
{
    const struct {
        const char* what;
        int filled;  // bytes on the page before
        std::function<void(QPlainTextEdit*, QToolButton*)> input;
        QString taken;
    } cases[] = {
        {"keys", 65532, [](QPlainTextEdit* m, QToolButton*) { QTest::keyClicks(m, "abcdef"); }, "abc"},
        {"Enter", 65534, [](QPlainTextEdit* m, QToolButton*) { QTest::keyClick(m, Qt::Key_Return); }, ""},
        {"letters of two and three bytes", 65531,
         [](QPlainTextEdit* m, QToolButton*) {
             // Keys of a keyboard that has them; QTest spells only ASCII.
             for (const QChar c : QString::fromUtf8("\xc3\xa9\xc3\xa9\xe2\x82\xac"))
                 QTest::sendKeyEvent(QTest::Click, m, Qt::Key_unknown, QString(c), Qt::NoModifier);
         },
         QString::fromUtf8("\xc3\xa9\xc3\xa9")},
        {"a paste", 65500,
         [](QPlainTextEdit*, QToolButton* paste) {
             QApplication::clipboard()->setText(QString(40, 'p'));
             QTest::mouseClick(paste, Qt::LeftButton);
         },
         QString(35, 'p')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMDIChild* w = OpenSample();
        TTreeNode* notes = NodeNamed(w, "Inspection notes");
        w->TreeView->setCurrentItem(notes);
        QPlainTextEdit* memo = w->PlainTextMemo;
        memo->setFocus();
        memo->setPlainText(QString(c.filled, 'x'));
        memo->moveCursor(QTextCursor::End);
        QApplication::processEvents();
        services.Boxes.clear();
        c.input(memo, w->PlainTextPasteBtn);
        QApplication::processEvents();
        EXPECT_EQ(memo->toPlainText(), QString(c.filled, 'x') + c.taken);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{LanguageText(9920661)});

        services.FileAnswers.push_back({{dir.File("full.vpr")}});
        w->SaveAs();
        TMDIChild* again = Open(dir.File("full.vpr"));
        auto* record = dynamic_cast<VPlainTextRecord*>(NodeNamed(again, "Inspection notes")->Record());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->Text.Text(), (QString(c.filled, 'x') + c.taken).toStdString());
    }
}

TEST_F(TextPagesTest, FontSizeIsClampedAndTheDocumentPrints)
{
    TMDIChild* w = OpenSample();
    w->TreeView->setCurrentItem(NodeNamed(w, "Findings"));
    const struct {
        const char* typed;
        const char* shown;
        int beeps;
    } cases[] = {{"0", "1", 0}, {"500", "240", 0}, {"14", "14", 0}, {"abc", "14", 1}};
    for (const auto& c : cases) {
        const int before = services.Beeps;
        w->RichTextFontSizeEdit->setText(c.typed);
        w->RichTextFontSizeEditExit();
        EXPECT_EQ(w->RichTextFontSizeEdit->text().toStdString(), c.shown) << c.typed;
        EXPECT_EQ(services.Beeps - before, c.beeps) << c.typed;
    }
    // Formatting handlers do nothing while the tool bar follows the selection.
    w->updatingControls = true;
    w->RichTextFontSizeEdit->setText("30");
    w->RichTextFontSizeEditExit();
    w->updatingControls = false;
    EXPECT_NE(w->RichTextEdit->currentCharFormat().fontPointSize(), 30.0);

    ScriptedPrinter printer(dir.File("print.pdf"));
    w->RichTextPrintBtnClick();
    ASSERT_EQ(printer.Jobs, std::vector<std::string>{"QUIRN"});
    const std::string text = Output("pdftotext '" + dir.File("print.pdf") + "' - 2>/dev/null");
    EXPECT_NE(text.find("Recommendation"), std::string::npos) << text;
    // A printer that fails is reported.
    printer.PdfFile = dir.File("no/such/folder/print.pdf");
    const std::size_t boxes = services.Boxes.size();
    w->RichTextPrintBtnClick();
    ASSERT_EQ(services.Boxes.size(), boxes + 1);
    EXPECT_EQ(services.Boxes.back().text, LanguageText(9920669));
}

TEST_F(TextPagesTest, FileLinkPageOpensThroughTheDesktopAndPreviewsBitmaps)
{
    TMDIChild* w = OpenSample();
    TTreeNode* link = NodeNamed(w, "Inspection checklist");
    w->TreeView->setCurrentItem(link);
    EXPECT_EQ(w->Notebook->currentWidget(), w->FilePage);
    auto* record = dynamic_cast<VFileLinkRecord*>(link->Record());
    EXPECT_TRUE(w->FileLinkOpenBtn->isVisibleTo(w->FilePage));
    EXPECT_FALSE(w->FileLinkNotExistsLabel->isVisibleTo(w->FilePage));
    EXPECT_EQ(w->FileLinkNamePanel->toolTip().toStdString(), record->FileName.Text());
    w->FileLinkOpenBtnClick();
    w->FileLinkExplorerBtnClick();
    const std::string folder = record->FileName.Text().substr(0, record->FileName.Text().rfind('/'));
    EXPECT_EQ(services.Opened, (std::vector<std::string>{"document:" + record->FileName.Text(), "folder:" + folder}));

    // A bitmap: shown centred, keeping its aspect, 10 pixels clear each side.
    TBitmap picture;
    picture.SetSize(40, 20);
    picture.Canvas()->Brush.SetColor(clRed);
    picture.Canvas()->FillRect(TRect(0, 0, 40, 20));
    picture.SaveToFile(dir.File("red.bmp"));
    services.FileAnswers.push_back({{dir.File("red.bmp")}});
    w->Modified = false;
    w->FileLinkChangeBtnClick();
    EXPECT_TRUE(w->Modified);
    EXPECT_EQ(record->FileName.Text(), dir.File("red.bmp"));
    EXPECT_EQ(w->FileIconBitmap.Width(), 40);
    w->FileLinkPaintBox->resize(220, 120);
    w->FileLinkPaintBox->Repaint();
    EXPECT_EQ(BoxPixel(w->FileLinkPaintBox, 110, 60), clRed);
    EXPECT_EQ(BoxPixel(w->FileLinkPaintBox, 9, 60), ColorToRGB(clBtnFace));
    EXPECT_EQ(BoxPixel(w->FileLinkPaintBox, 110, 9), ColorToRGB(clBtnFace));
    // Too small a box: background only.
    w->FileLinkPaintBox->resize(100, 60);
    w->FileLinkPaintBox->Repaint();
    EXPECT_EQ(BoxPixel(w->FileLinkPaintBox, 50, 30), ColorToRGB(clBtnFace));

    // A missing file: the label, no Open; Explorer of a name without folder opens nothing.
    record->FileName.Set("missing.txt");
    w->Refresh(rfAll);
    EXPECT_FALSE(w->FileLinkOpenBtn->isVisibleTo(w->FilePage));
    EXPECT_TRUE(w->FileLinkNotExistsLabel->isVisibleTo(w->FilePage));
    services.Opened.clear();
    w->FileLinkExplorerBtnClick();
    EXPECT_TRUE(services.Opened.empty());
    // Long paths are cut to the field.
    services.FileAnswers.push_back({{"/" + std::string(1100, 'a')}});
    w->FileLinkChangeBtnClick();
    EXPECT_EQ(record->FileName.Length(), 1023u);
}

// The file name row of a long path shows the file's own name: the folder is
// cut first, a name too long on its own in its middle; the cell's hint holds
// the whole path. On the screen the row's text ends inside the page and
// inside its cell, in windows of several widths.
TEST_F(TextPagesTest, ProjectSummaryShowsTheFilesOwnNameOfALongPath)
{
    const std::string deep = dir.File(std::string(60, 'f') + "/" + std::string(60, 'g') + "/");
    ForceDirectories(deep);
    const struct {
        std::string file;
        const char* shownEnd;
        bool folderShown;
    } cases[] = {
        {dir.File("site.vpr"), "site.vpr", true},
        {deep + "boiler-room-inspection.vpr", "/boiler-room-inspection.vpr", true},
        {deep + std::string(232, 'n') + "-end.vpr", "-end.vpr", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SampleProject::Write(c.file));
        TMDIChild* w = Open(c.file);
        w->TreeView->setCurrentItem(w->RootNode);
        // Widths a pixel apart: a text that misses its room by one pixel
        // fails at some of them, whatever the length of the test's folder.
        std::vector<int> widths = {1000, 700};
        for (int width = 900; width < 924; ++width) widths.push_back(width);
        for (const int width : widths) {
            SCOPED_TRACE(c.file + " in a window " + std::to_string(width) + " px wide");
            w->resize(width, 500);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
            QTableWidget* grid = w->ProjectStringGrid;
            const QString shown = grid->item(0, 1)->text();
            const QRect cell = grid->visualItemRect(grid->item(0, 1));
            const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
            const int advance = grid->fontMetrics().horizontalAdvance(shown);
            EXPECT_LE(advance, cell.width() - margins) << shown.toStdString();
            EXPECT_TRUE(shown.endsWith(c.shownEnd)) << shown.toStdString();
            EXPECT_EQ(shown.startsWith(QString::fromStdString(dir.Path().substr(0, 5))), c.folderShown)
                << shown.toStdString();
            EXPECT_EQ(grid->item(0, 1)->toolTip().toStdString(), c.file);
            // The last dark pixel of the row is the text's end, inside the page.
            const QImage page = grid->viewport()->grab().toImage();
            int lastInk = -1;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x < page.width(); ++x)
                    if (qGray(page.pixel(x, y)) < 100) lastInk = std::max(lastInk, x);
            EXPECT_LE(cell.right(), page.width()) << "the row runs past the page's edge";
            EXPECT_LT(lastInk, page.width() - 2) << "the text runs to the page's edge";
            EXPECT_GE(lastInk, cell.left() + advance - margins) << "the text's end is not drawn";
        }
    }
}

// The file name row follows every size change of its cell, whatever made
// it: maximised and restored, resized while another page showed, a column
// moved. After each the row shows the whole path where it fits, else as much
// of it as fits with the file's own name, and never more than the cell draws.
TEST_F(TextPagesTest, ProjectSummaryFileNameFollowsEverySizeChange)
{
    const std::string deep = dir.File(std::string(60, 'f') + "/");
    ForceDirectories(deep);
    for (const std::string& file : {deep + "boiler-room-inspection.vpr", deep + std::string(226, 'n') + "-end.vpr"}) {
        ASSERT_TRUE(SampleProject::Write(file));
        TMDIChild* w = Open(file);
        w->TreeView->setCurrentItem(w->RootNode);
        QTableWidget* grid = w->ProjectStringGrid;
        const QString path = QString::fromStdString(file), name = path.mid(path.lastIndexOf('/') + 1);
        auto settle = [] {
            for (int i = 0; i < 3; ++i) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                QApplication::processEvents();
            }
        };
        const struct {
            const char* what;
            std::function<void()> gesture;
        } steps[] = {
            {"a small window", [&] { w->resize(600, 400); }},
            {"maximised", [&] { w->showMaximized(); }},
            {"restored", [&] { w->showNormal(); }},
            {"widened on another page", [&] {
                 w->TreeView->setCurrentItem(NodeNamed(w, "Findings"));
                 settle();
                 w->resize(1500, 400);
                 settle();
                 w->TreeView->setCurrentItem(w->RootNode);
             }},
            {"narrowed on another page", [&] {
                 w->TreeView->setCurrentItem(NodeNamed(w, "Findings"));
                 settle();
                 w->resize(700, 400);
                 settle();
                 w->TreeView->setCurrentItem(w->RootNode);
             }},
            {"the names' column widened", [&] { grid->setColumnWidth(0, 300); }},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(name.left(30).toStdString() + ", " + step.what);
            step.gesture();
            settle();
            const QString shown = grid->item(0, 1)->text();
            const QRect cell = grid->visualItemRect(grid->item(0, 1));
            const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
            const int room = cell.width() - margins;
            const QFontMetrics metrics = grid->fontMetrics();
            EXPECT_LE(metrics.horizontalAdvance(shown), room) << shown.toStdString();
            // A text cut in its middle gives up a character on each side at
            // a time: less than two of its widest are left unused (and the
            // grid's line), whatever the temporary folder is called.
            const auto unusedBelow = [&metrics](const QString& cut) {
                int widest = 0;
                for (QChar c : cut) widest = std::max(widest, metrics.horizontalAdvance(c));
                return 2 * widest + 1;
            };
            if (metrics.horizontalAdvance(path) <= room) {
                EXPECT_EQ(shown, path);
            } else if (metrics.horizontalAdvance(name) <= room) {
                EXPECT_TRUE(shown.endsWith("/" + name)) << shown.toStdString();
                EXPECT_GT(metrics.horizontalAdvance(shown), room - unusedBelow(path.left(path.size() - name.size())))
                    << "room left unused";
            } else {
                // The name's start and end, nothing of its folder.
                EXPECT_TRUE(shown.startsWith(name.left(3)) && shown.endsWith(name.right(8))) << shown.toStdString();
                EXPECT_GT(metrics.horizontalAdvance(shown), room - unusedBelow(name)) << "room left unused";
            }
        }
    }
}

TEST_F(TextPagesTest, ProjectSummaryAndEmptyPage)
{
    TMDIChild* w = OpenSample();
    w->TreeView->setCurrentItem(w->RootNode);
    EXPECT_EQ(w->Notebook->currentWidget(), w->ProjectPage);
    std::int32_t memory = 0, stored = 0, nodes = 0, thermograms = 0;
    w->GetProjectTotals(&memory, &stored, &nodes, &thermograms);
    EXPECT_EQ(w->ProjectStringGrid->item(0, 1)->text().toStdString(), name);
    EXPECT_EQ(w->ProjectStringGrid->item(2, 1)->text().toStdString(), IntToGroupedStr(unsigned(stored)) + " B");
    EXPECT_EQ(w->ProjectStringGrid->item(3, 1)->text().toStdString(), std::to_string(nodes));
    EXPECT_EQ(w->ProjectStringGrid->item(4, 1)->text().toStdString(), "2");
    EXPECT_EQ(w->RDateTimePanel->text().toStdString(), DateTimeToText(w->RootNode->Record()->Info.DateTime, 0));
    w->TreeView->setCurrentItem(NodeNamed(w, "Boiler room"));
    EXPECT_EQ(w->Notebook->currentWidget(), w->EmptyPage);
}
