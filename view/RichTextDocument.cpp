/*
 * Converts between the RTF model and a QTextDocument in both directions. Loading replays the
 * model's paragraphs and runs through one cursor, turning them into text blocks and inserted text.
 * Saving walks the blocks and their fragments and builds the font and colour tables as it meets
 * new formats, so table order follows first use and need not match what was loaded. The charset
 * travels as a custom property on the character format, and both directions share the same
 * twips-per-pixel factor and the same swap between a newline and U+2028.
 */
#include "view/RichTextDocument.h"

#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace {

// Both table indices are tested because -1 is a legal font and ReadRtf adjusts the indices of runs
// but not of an empty paragraph's Mark. A colour of 0, out of range or Auto sets no foreground,
// which SaveRtfDocument reads back as index 0.
QTextCharFormat CharFormat(const RtfDocument& doc, const RtfRun& run)
{
    QTextCharFormat f;
    if (run.Font >= 0 && run.Font < int(doc.Fonts.size())) {
        const RtfFont& font = doc.Fonts[std::size_t(run.Font)];
        f.setFontFamilies({QString::fromStdString(font.Name)});
        f.setProperty(RtfCharsetProperty, font.Charset);
    }
    f.setFontPointSize(run.HalfPoints / 2.0);
    f.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(run.Italic);
    f.setFontUnderline(run.Underline);
    if (run.Colour > 0 && run.Colour < int(doc.Colours.size()) && !doc.Colours[std::size_t(run.Colour)].Auto) {
        const TColor c = doc.Colours[std::size_t(run.Colour)].Value;
        f.setForeground(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    }
    return f;
}

// Only what differs from a plain paragraph: the editor takes a paragraph
// with any block format of its own for one whose format Enter clears.
QTextBlockFormat BlockFormat(const RtfParagraph& p)
{
    QTextBlockFormat f;
    if (p.Align == RtfAlign::Center) f.setAlignment(Qt::AlignHCenter);
    if (p.Align == RtfAlign::Right) f.setAlignment(Qt::AlignRight);
    if (p.FirstIndent != 0) f.setTextIndent(double(p.FirstIndent) / TwipsPerPixel);
    if (p.LeftIndent != 0) f.setLeftMargin(double(p.LeftIndent) / TwipsPerPixel);
    if (p.RightIndent != 0) f.setRightMargin(double(p.RightIndent) / TwipsPerPixel);
    return f;
}

// Rounds half away from zero, since the cast truncates toward it. 100 twips load as 6.667 pixels
// and give 100 again; -100 twips give -100.5 before the cast and so -100.
int Twips(double pixels) { return int(pixels * TwipsPerPixel + (pixels < 0 ? -0.5 : 0.5)); }

}  // namespace

void LoadRtfDocument(QTextDocument& target, const RtfDocument& source)
{
    target.clear();
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    QTextList* list = nullptr;
    for (std::size_t i = 0; i < source.Paragraphs.size(); ++i) {
        const RtfParagraph& p = source.Paragraphs[i];
        // An empty paragraph shows in its mark's format.
        const QTextCharFormat first = CharFormat(source, p.Runs.empty() ? p.Mark : p.Runs.front());
        // The cleared document already holds one empty block, so the first paragraph takes it
        // over; inserting a block here would leave a blank line on top.
        if (i == 0) {
            cursor.setBlockFormat(BlockFormat(p));
            cursor.setBlockCharFormat(first);
        } else {
            cursor.insertBlock(BlockFormat(p), first);
        }
        if (p.Bullet) {
            if (list)
                list->add(cursor.block());
            else
                list = cursor.createList(QTextListFormat::ListDisc);
        } else {
            list = nullptr;
        }
        for (const RtfRun& run : p.Runs) {
            QString text = QString::fromStdString(run.Text);
            // A line break inside a paragraph.
            text.replace(QChar('\n'), QChar(0x2028));
            cursor.insertText(text, CharFormat(source, run));
        }
    }
    cursor.endEditBlock();
    // The inserts above mark the document modified, so this must come last.
    target.setModified(false);
}

RtfDocument SaveRtfDocument(const QTextDocument& source)
{
    RtfDocument doc;
    doc.Colours.push_back(RtfColour());
    // Text without a font of its own shows in the document's; so it is kept.
    const QFontInfo shown(source.defaultFont());
    auto fontIndex = [&doc, &shown](const QTextCharFormat& f) {
        const QStringList families = f.fontFamilies().toStringList();
        const std::string name = (families.isEmpty() ? shown.family() : families.front()).toStdString();
        const int charset = f.hasProperty(RtfCharsetProperty) ? f.intProperty(RtfCharsetProperty) : 0;
        for (std::size_t i = 0; i < doc.Fonts.size(); ++i)
            if (doc.Fonts[i].Name == name && doc.Fonts[i].Charset == charset) return int(i);
        doc.Fonts.push_back({name, charset});
        return int(doc.Fonts.size() - 1);
    };
    auto colourIndex = [&doc](const QTextCharFormat& f) {
        if (f.foreground().style() == Qt::NoBrush) return 0;
        const QColor q = f.foreground().color();
        const TColor c = TColor(q.red() | (q.green() << 8) | (q.blue() << 16));
        // The search starts at 1 because entry 0 is the automatic colour, whose Value is 0 as
        // well; explicit black would otherwise turn into automatic.
        for (std::size_t i = 1; i < doc.Colours.size(); ++i)
            if (doc.Colours[i].Value == c) return int(i);
        doc.Colours.push_back({false, c});
        return int(doc.Colours.size() - 1);
    };
    auto formatOf = [&](const QTextCharFormat& f) {
        RtfRun run;
        run.Bold = f.fontWeight() >= QFont::DemiBold;
        run.Italic = f.fontItalic();
        run.Underline = f.fontUnderline();
        run.Font = fontIndex(f);
        // A format without a point size reports 0 and takes the default font's. Sizes round to
        // half points: 10.3 gives 21.
        const double points = f.fontPointSize() > 0 ? f.fontPointSize() : shown.pointSizeF();
        run.HalfPoints = int(points * 2 + 0.5);
        run.Colour = colourIndex(f);
        return run;
    };
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        RtfParagraph p;
        const QTextBlockFormat bf = block.blockFormat();
        const Qt::Alignment a = bf.alignment();
        p.Align = a & Qt::AlignHCenter ? RtfAlign::Center : a & Qt::AlignRight ? RtfAlign::Right : RtfAlign::Left;
        p.FirstIndent = Twips(bf.textIndent());
        p.LeftIndent = Twips(bf.leftMargin());
        p.RightIndent = Twips(bf.rightMargin());
        p.Bullet = block.textList() != nullptr;
        // An empty paragraph shows in its block's format.
        if (block.length() <= 1) p.Mark = formatOf(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            RtfRun run = formatOf(fragment.charFormat());
            QString text = fragment.text();
            text.replace(QChar(0x2028), QChar('\n'));
            text.replace(QChar::ObjectReplacementCharacter, QString());
            run.Text = text.toStdString();
            // Fragments can differ in properties the model does not hold; their runs then compare
            // equal and are joined.
            if (!p.Runs.empty() && p.Runs.back().SameFormat(run))
                p.Runs.back().Text += run.Text;
            else
                p.Runs.push_back(run);
        }
        doc.Paragraphs.push_back(std::move(p));
    }
    // Only the reserved automatic entry is left, so no run names a colour and the table is
    // dropped.
    if (doc.Colours.size() == 1) doc.Colours.clear();
    return doc;
}
