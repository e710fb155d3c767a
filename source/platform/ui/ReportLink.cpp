#include "ReportLink.h"

#include "Exceptions.h"
#include "Guarded.h"
#include "SaveFile.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>

namespace {

TPreviewWindowClass& RegisteredPreviewClass()
{
    static TPreviewWindowClass previewClass;
    return previewClass;
}

[[noreturn]] void RaiseWriteError(const QString& fileName, const QString& reason)
{
    throw EInOutError(QStringLiteral("Unable to write the report %1: %2").arg(fileName, reason));
}

} // namespace

TReportLink::TReportLink()
    : PageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0.5, 0.5, 0.5, 0.5),
                 QPageLayout::Inch)
{
}

TReportLink::~TReportLink() = default;

void TReportLink::SaveToFile(const QString& fileName)
{
    // The document is made in memory first, so that the file is written in one piece.
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&document);
        writer.setPageLayout(PageLayout);
        writer.setTitle(DocumentCaption);
        writer.setCreator(QCoreApplication::applicationName());
        RenderReport(writer);
    }
    if (const TWriteFailure failure = SaveWholeFile(fileName, document.data()))
        RaiseWriteError(fileName, *failure);
}

void TReportLink::Preview(QWidget* parent)
{
    if (const TPreviewWindowClass& previewClass = RegisteredPreviewClass()) {
        previewClass(*this, parent);
        return;
    }
    QPrintPreviewDialog preview(parent);
    PreparePreview(preview);
    connectGuarded(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [this](QPrinter* printer) { RenderReport(*printer); });
    preview.exec();
}

void TReportLink::PreparePreview(QPrintPreviewDialog& preview) const
{
    preview.printer()->setPageLayout(PageLayout);
    // Left to itself the window takes the size of its tool bar and shows a landscape page as a
    // strip: it opens at most of the screen's height, as wide as the page needs.
    const QScreen* screen = preview.parentWidget() ? preview.parentWidget()->screen()
                                                   : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        const QSizeF page = PageLayout.fullRect(QPageLayout::Point).size();
        const int height = room.height() * 85 / 100;
        const int pageWidth = page.height() > 0 ? int(height * page.width() / page.height()) : 0;
        const int width = std::min(room.width() * 90 / 100,
                                   std::max(preview.sizeHint().width(), pageWidth + 160));
        preview.resize(width, height);
    }
    if (auto* fitPage = preview.findChild<QAction*>(QStringLiteral("fitPageAction")))
        fitPage->trigger(); // the window's own "Fit page" button, so that it shows pressed
    else if (auto* widget = preview.findChild<QPrintPreviewWidget*>())
        widget->setZoomMode(QPrintPreviewWidget::FitInView);
}

void TReportLink::Print(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(PageLayout);
    printer.setDocName(DocumentCaption);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    RenderReport(printer);
}

void RegisterPreviewWindowClass(TPreviewWindowClass previewClass)
{
    RegisteredPreviewClass() = std::move(previewClass);
}

void UnregisterPreviewWindowClass()
{
    RegisteredPreviewClass() = nullptr;
}
