#pragma once
// Stand-ins for the welcome screen and the device view in the tests of the main window and the
// welcome screen: each shows what it is, carries the frame's menus (file, help) and tool
// buttons, and answers the messages its real counterpart answers, so the main window works end
// to end without a device behind it. The device view's stand-in records its start action.
#include "frm_SelectBase.h"

struct TViewClass;
class QLabel;
class QPushButton;

class TfrmPlaceholderView : public TfrmSelectBase
{
    Q_OBJECT
  public:
    TfrmPlaceholderView(QString title, QString subtitle, QString note);
    void InitializeViewOnCreate() override;

    QLabel* lblTitle = nullptr;
    QLabel* lblSubtitle = nullptr;
    QLabel* lblNote = nullptr;

  protected:
    void paintEvent(QPaintEvent* e) override;
    // Adds the view's own buttons below the note.
    virtual void AddButtons(class QHBoxLayout*) {}

  private:
    QString FTitle, FSubtitle, FNote;
};

// The welcome screen's stand-in.
class TfrmWelcomePlaceholder : public TfrmPlaceholderView
{
    Q_OBJECT
  public:
    TfrmWelcomePlaceholder();
    void InitializeViewOnCreate() override;
};

// The device view's stand-in: shows the start action it was loaded with and leads back to the
// welcome screen.
class TfrmDeviceViewPlaceholder : public TfrmPlaceholderView
{
    Q_OBJECT
  public:
    TfrmDeviceViewPlaceholder();
    void InitializeViewOnCreate() override;
    // The start action of WM_AFTERLOADVIEW (-1 before it arrived).
    qintptr StartAction() const { return FStartAction; }
    QPushButton* btnBack = nullptr;
    // The register map editor, which fills the view when it was loaded for "Advanced Access".
    TfrmSelectBase* RegisterEditor() const { return FRegisterEditor; }
    void FinalizeViewOnDestroy() override;

  protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void AddButtons(QHBoxLayout* row) override;

  private:
    void CloseRegisterEditor();
    qintptr FStartAction = -1;
    QPointer<TfrmSelectBase> FRegisterEditor;
};

TViewClass PlaceholderWelcomeClass();
TViewClass PlaceholderDeviceViewClass();
// The text of a start action ("main screen", "Advanced Access", ...).
QString StartActionText(qintptr action);
