#include "ReportLink.h"

#include "Exceptions.h"
#include "Guarded.h"

#include <QCoreApplication>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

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
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        RaiseWriteError(fileName, file.errorString());
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(PageLayout);
        writer.setTitle(DocumentCaption);
        writer.setCreator(QCoreApplication::applicationName());
        RenderReport(writer);
    }
    if (file.error() != QFileDevice::NoError)
        RaiseWriteError(fileName, file.errorString());
    if (!file.commit())
        RaiseWriteError(fileName, file.errorString());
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
