// Renders the user manual from Markdown to PDF at build time:
//   quirn_render_manual <manual.md> <out.pdf>
// A4 pages with margins and page numbers in DejaVu Sans. The PDF is written
// beside the target and renamed over it, so a failed run leaves no half file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quirn_render_manual <manual.md> <out.pdf>\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "quirn_render_manual: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString markdown = QString::fromUtf8(source.readAll());

    const QString target = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString temporary = target + ".part";
    {
        QPdfWriter pdf(temporary);
        pdf.setTitle("QUIRN user manual");
        pdf.setCreator("QUIRN");
        pdf.setResolution(300);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
        QTextDocument document;
        document.setDefaultFont(QFont("DejaVu Sans", 10));
        document.setMarkdown(markdown);
        if (document.isEmpty()) {
            std::fprintf(stderr, "quirn_render_manual: %s is empty\n", argv[1]);
            return 1;
        }
        document.print(&pdf);
    }
    if (QFileInfo(temporary).size() == 0 ||
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        std::fprintf(stderr, "quirn_render_manual: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
