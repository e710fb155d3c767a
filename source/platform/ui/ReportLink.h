#pragma once
// The printing system's report link: a report that draws itself page by page onto any paged
// device, be it the printer, the print preview or a PDF file. Grid and chart reports derive their
// links from it. A preview opens in the preview window class registered with the printing system,
// or in Qt's standard preview dialog while none is registered.
#include <QPageLayout>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPrintPreviewDialog;
class QWidget;

class TReportLink
{
  public:
    TReportLink();
    virtual ~TReportLink();
    TReportLink(const TReportLink&) = delete;
    TReportLink& operator=(const TReportLink&) = delete;

    // The report's name: the preview's and the saved file's title.
    QString DocumentCaption;
    // Letter paper, portrait, half-inch margins unless a report sets otherwise.
    QPageLayout PageLayout;

    // Draws every page; begins and ends its own painter on device and starts further pages with
    // device.newPage().
    virtual void RenderReport(QPagedPaintDevice& device) = 0;

    // Writes the report as a PDF file, whole or not at all; raises EInOutError naming the file
    // and the system's reason when it cannot be written.
    void SaveToFile(const QString& fileName);

    // Shows the modal print preview of this report.
    void Preview(QWidget* parent = nullptr);
    // Readies a preview window of this report: its page layout, a size that shows the page
    // large on the screen the window opens on, and the whole page fitted into the window.
    void PreparePreview(QPrintPreviewDialog& preview) const;

    // Prints the report after the printer dialog; nothing when the dialog is cancelled.
    void Print(QWidget* parent = nullptr);
};

// A preview window class: shows the modal preview of a report.
using TPreviewWindowClass = std::function<void(TReportLink& link, QWidget* parent)>;
void RegisterPreviewWindowClass(TPreviewWindowClass previewClass);
void UnregisterPreviewWindowClass();
