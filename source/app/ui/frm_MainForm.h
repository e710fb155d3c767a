#pragma once
// The main window (object name "OSTRA.RVDESK"). For now it hosts an empty client area; message
// 300 from a second instance brings it to the front, and its close sequence ends the program.
#include <QMainWindow>

class TfrmMainForm : public QMainWindow
{
    Q_OBJECT
  public:
    explicit TfrmMainForm(QWidget* parent = nullptr);
    ~TfrmMainForm() override;

    // Closes without asking (SIGTERM, SIGINT, Quit of the communication-problem dialog).
    void CloseWithoutAsking();
    int BringToFrontCount() const { return FBringToFrontCount; }

  protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

  private:
    void CloseSequence();
    bool FClosed = false;
    int FBringToFrontCount = 0;
};

extern TfrmMainForm* frmMainForm;
