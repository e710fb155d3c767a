// Turns a manual's HTML source into the PDF that ships beside the program:
//   rvdesk_mkmanual <source.html> <out.pdf> [NAME=value ...]
// Every "@NAME@" in the source becomes its value, so that one source serves both editions of
// the device. Pictures are found relative to the source's folder. Pages are A4 with their
// number at the foot; a heading is never left alone at the foot of a page. The PDF replaces an
// older one only when it was written whole.
#include "SaveFile.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QUrl>

#include <cmath>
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

// The page a line of a block is laid out on.
int pageOf(const QTextDocument& doc, const QTextBlock& block, int line)
{
    // The block's rectangle starts where the block starts; a line the layout pushed onto the
    // next page lies below that by its own offset.
    const qreal top =
        doc.documentLayout()->blockBoundingRect(block).top() + block.layout()->lineAt(line).y();
    return int(std::floor(top / doc.pageSize().height()));
}

// The document's layout knows no "keep with next": a heading whose text would begin on the
// next page is moved there itself. Each move shifts what follows, so the headings are looked at
// again from the start after every move.
void keepHeadingsWithTheirText(QTextDocument& doc)
{
    for (bool moved = true; moved;) {
        moved = false;
        doc.pageCount(); // the layout is lazy: this finishes it
        for (QTextBlock b = doc.begin(); b.isValid() && b.next().isValid(); b = b.next()) {
            const QTextBlockFormat format = b.blockFormat();
            if (format.headingLevel() == 0 ||
                format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore ||
                b.layout()->lineCount() == 0 || b.next().layout()->lineCount() == 0)
                continue;
            if (pageOf(doc, b, b.layout()->lineCount() - 1) < pageOf(doc, b.next(), 0)) {
                QTextBlockFormat breakBefore;
                breakBefore.setPageBreakPolicy(format.pageBreakPolicy() |
                                               QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(b).mergeBlockFormat(breakBefore);
                moved = true;
                break;
            }
        }
    }
}

// Lays the document out on A4 pages inside a 2 cm margin, as QTextDocument::print does, and
// paints each page with its number at the foot.
void printPages(QTextDocument& doc, QPdfWriter& pdf)
{
    doc.documentLayout()->setPaintDevice(&pdf);
    // The layout scales the margin, as it scales fonts and pictures, to the writer's resolution.
    const qreal screenDpi = 96;
    QTextFrameFormat root = doc.rootFrame()->frameFormat();
    root.setMargin(2 / 2.54 * screenDpi);
    doc.rootFrame()->setFrameFormat(root);
    const QSizeF page(pdf.width(), pdf.height());
    doc.setPageSize(page);
    keepHeadingsWithTheirText(doc);

    const qreal margin = 2 / 2.54 * pdf.logicalDpiY();
    QPainter painter(&pdf);
    painter.setFont(doc.defaultFont());
    const int pages = doc.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            pdf.newPage();
        const QRectF view(0, i * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        const QString number = QString::number(i + 1);
        painter.drawText(
            QPointF(page.width() - margin - painter.fontMetrics().horizontalAdvance(number),
                    page.height() - margin + painter.fontMetrics().ascent() +
                        5.0 * pdf.logicalDpiY() / 72),
            number);
    }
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
        printPages(doc, pdf);
    }
    if (const TWriteFailure failure = SaveWholeFile(args[2], pdfBytes.data()))
        return fail(args[2] + QStringLiteral(": ") + *failure);
    return 0;
}
