#pragma once
// The program's print preview: the printing system's preview window with a Save button (and
// Ctrl+S) that saves the previewed report (a PDF file with the extension ".rps") into the well's
// folder under the data folder. Registered as the printing system's preview window at start-up.
#include <QPrintPreviewDialog>
#include <QString>

class QAction;
class TReportLink;

class TfrmdxPSPreview : public QPrintPreviewDialog
{
    Q_OBJECT
  public:
    // link: the previewed report (not owned; null for a preview without one).
    explicit TfrmdxPSPreview(TReportLink* link, QWidget* parent = nullptr);
    ~TfrmdxPSPreview() override;

    // The Save tool button.
    QAction* FileSave() const { return FFileSave; }
    void FileSaveClick();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void FormShow();
    TReportLink* FLink;
    QAction* FFileSave;
};


// Makes TfrmdxPSPreview the preview window of every report (at start-up) and takes it back (at
// exit).
void RegisterPreviewWindow();
void UnregisterPreviewWindow();
