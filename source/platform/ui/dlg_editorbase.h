#pragma once
// The OK/Cancel dialog the program's editor dialogs derive from: modal execution, centred on the
// main window, Enter moves to the next field, and the close box means Cancel.
#include <QDialog>

class QFrame;
class QPushButton;
class TWaitBox2aDialog;

class TdlgEditorBase : public QDialog
{
    Q_OBJECT
  public:
    explicit TdlgEditorBase(QWidget* parent = nullptr);
    ~TdlgEditorBase() override;

    // Shows the dialog modally; true when it closed with OK.
    bool Execute();

    // The frame controller calls these as an edit field gains and loses the focus.
    void HighlightField(QWidget* Control);
    void UnhighlightField(QWidget* Control);

    bool EnterMovesFocus = true;

    QFrame* pnlMain;    // the descendants' fields go here
    QWidget* pnlBottom; // the strip with the buttons
    QPushButton* btnOk;
    QPushButton* btnCancel;
    TWaitBox2aDialog* dlgWaitBox;

  protected:
    // Descendants call these as inherited.
    virtual void FormShow() {}
    virtual void FormDestroy() {}
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    bool FormKeyPress(QObject* receiver, int key);
    bool IsField(QObject* watched) const;
    bool FFilterInstalled = false;
};
