// Turns a manual's HTML source into the PDF that ships beside the program:
//   rvdesk_mkmanual <source.html> <out.pdf> [NAME=value ...]
// Every "@NAME@" in the source becomes its value, so that one source serves both editions of
// the device. Pictures are found relative to the source's folder. Pages are A4 with their
// number at the foot. The PDF replaces an older one only when it was written whole.
#include "SaveFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace {
// Plain, print-friendly styles; the sources carry structure only.
const char* const kStyleSheet = R"(
body { font-family: "DejaVu Sans"; font-size: 10pt; color: #1c2430; }
h1 { font-size: 20pt; color: #24364f; margin-bottom: 2pt; }
h2 { font-size: 14pt; color: #24364f; margin-top: 16pt; }
h3 { font-size: 11pt; color: #24364f; margin-top: 10pt; }
p.subtitle { font-size: 11pt; color: #5a6878; }
p.caption { font-size: 8.5pt; color: #5a6878; font-style: italic; }
p.note { background-color: #eef2f7; }
td, th { padding: 3pt; }
th { background-color: #dfe6ef; text-align: left; }
code { font-family: "DejaVu Sans Mono"; }
)";

int fail(const QString& text)
{
    std::fprintf(stderr, "rvdesk_mkmanual: %s\n", qPrintable(text));
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    // Rendering a document needs fonts, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return fail(
            QStringLiteral("usage: rvdesk_mkmanual <source.html> <out.pdf> [NAME=value ...]"));

    QFile source(args[1]);
    if (!source.open(QIODevice::ReadOnly))
        return fail(args[1] + QStringLiteral(": ") + source.errorString());
    QString html = QString::fromUtf8(source.readAll());
    for (qsizetype i = 3; i < args.size(); ++i) {
        const qsizetype eq = args[i].indexOf(u'=');
        if (eq <= 0)
            return fail(QStringLiteral("not NAME=value: ") + args[i]);
        html.replace(u'@' + args[i].left(eq) + u'@', args[i].mid(eq + 1));
    }
    if (html.contains(QStringLiteral("@EDITION@")))
        return fail(args[1] + QStringLiteral(": @EDITION@ left without a value"));

    QTextDocument doc;
    // The pictures are handed to the document by the names the source uses ("images/x.png"):
    // a relative name is not looked up on disk by the document itself.
    const QDir images(QFileInfo(args[1]).absolutePath() + QStringLiteral("/images"));
    for (const QString& name : images.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const QImage picture(images.filePath(name));
        if (picture.isNull())
            return fail(images.filePath(name) + QStringLiteral(": not a readable picture"));
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("images/") + name),
                        picture);
    }
    doc.setDefaultStyleSheet(QString::fromUtf8(kStyleSheet));
    doc.setHtml(html);

    // Rendered in memory first, so that the PDF is written whole through the program's save
    // helper or the old one stays.
    QBuffer pdfBytes;
    pdfBytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&pdfBytes);
        pdf.setCreator(QStringLiteral("Ostra"));
        pdf.setTitle(doc.metaInformation(QTextDocument::DocumentTitle));
        pdf.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        pdf.setResolution(300);
        doc.print(&pdf);
    }
    if (const TWriteFailure failure = SaveWholeFile(args[2], pdfBytes.data()))
        return fail(args[2] + QStringLiteral(": ") + *failure);
    return 0;
}
