#pragma once
// The exit confirmation (" Confirm" / "Exit application now?"). Yes aborts the running device
// request and empties the global queue before the dialog closes; No leaves the queue alone.
#include <QDialog>

class QPushButton;

class TdlgCloseApp : public QDialog
{
    Q_OBJECT
  public:
    TdlgCloseApp();
    // Shows the dialog modally, centred on the main window; true when it closed with Yes.
    bool Execute();

    QPushButton* btnYes;
    QPushButton* btnNo;

  private:
    void btnYesClick();
};

// The one exit dialog: created without owner on first use.
TdlgCloseApp& dlgCloseApp();
// Frees it (at the end of the program).
void FreeCloseAppDialog();
