#include "ReportLink.h"

#include "Exceptions.h"
#include "Guarded.h"
#include "SaveFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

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
    preview.printer()->setPageLayout(PageLayout);
    connectGuarded(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [this](QPrinter* printer) { RenderReport(*printer); });
    preview.exec();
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
