#pragma once
// The instrument-view layer: a list view whose list is replaced by a page stack. The main page
// carries the main-screen movie and a slide-in panel of configuration pages; a second page holds
// the embedded register map editor. The layer declares the hooks through which a device view
// reads and writes one page at a time, opens and closes the panel with its animation, keeps the
// view's caption, runs the after-load sequence the main window starts, and places the link
// statistics window beside the view.
#include "frm_SelectCustom.h"

#include "header.h"

#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QTabWidget;
class QTimer;
class TAppInfo;
class TdmAccessQueue;
class TdmLogs;
class TdmMain;
class TLogTable;
class TMiddleTier;
class TMovieHost;

// The objects a device view works with, handed over when it is made.
struct TInstrumentServices
{
    TdmAccessQueue* Queue = nullptr;
    TMiddleTier* Tier = nullptr;
    TdmMain* Catalogue = nullptr;
    TdmLogs* Logs = nullptr;
    TAppInfo* Settings = nullptr;
    // The program's: the globals of start-up.
    static TInstrumentServices Program();
};

// Pauses of the view's animations; tests shorten them.
struct TInstrumentTimings
{
    int PanelPauseMs = 50; // between the panel's width and height steps
};
TInstrumentTimings& InstrumentTimings();

class TfrmSelectCustomInstrument : public TfrmSelectCustom
{
    Q_OBJECT
  public:
    explicit TfrmSelectCustomInstrument(TInstrumentServices services);
    ~TfrmSelectCustomInstrument() override;

    void InitializeViewOnCreate() override;
    void FinalizeViewOnDestroy() override;

    // --- The hooks of a device view, in slot order; empty here (a page's own hooks are the
    // device view's navigation's) ---
    virtual void BeforeCloseUIPanel() {}
    virtual void FocusPageControl(TUIDialogPage) {}
    virtual void LoadRegisterMaps();
    virtual void CreateRegisterEditor();
    virtual void ViewCloseQuery(QObject* Sender, bool& CanClose);
    virtual void ViewCloseWithoutAsking() {}
    virtual void PrepAfterLoadView(int /*StartPage*/) {}
    virtual void ReadDeviceAfterLoadView() {}
    virtual void UpdateClockDisplay() {}
    virtual void NotifyPageExit(TUIDialogPage) {}
    virtual void StartReadWait() {}
    virtual void StartSaveWait() {}
    virtual void StopWait() {}
    // Whether the slide-in panel is out, as the device view's state keeps it.
    virtual bool UIPanelOpen() const { return false; }

    // --- Other operations ---
    void OpenUIPanel();
    void CloseUIPanel();
    void DoAfterLoadView(int StartPage);
    void LogLinkSettings();
    // The idle update: the view's caption.
    virtual void actUIUpdateUpdate();
    void actModbusStatsExecute();
    void tmrClockUpdateTimer() { UpdateClockDisplay(); }
    // The button-over sound, as the mouse comes onto one of the view's buttons.
    void ButtonMouseEnter();
    // The push and tool buttons under root play the button-over sound.
    void WatchButtons(QWidget* root);
    // The print item ("&Print" here) is always enabled.
    void UpdateActions() override;
    // The layer's actions that a device view gives handlers ("Save Changes Now", "Download All
    // Logs", ...), by caption; nullptr for another caption.
    QAction* InstrumentAction(const QString& caption) const;

    // The rate the link runs at: the session's while one is open, else the device's.
    static int LinkBaud();
    // Where the panel goes on the main page as it is now.
    QPoint PanelPosition() const;

    // How the register editor is made (the view's assembly gives the program's; without one the
    // view has no editor). The editor gets this view as its owner.
    using TEditorFactory = std::function<QWidget*(TfrmSelectCustomInstrument* owner)>;
    TEditorFactory RegisterEditorFactory;

    // Called after each animation step of the panel (screenshots, tests).
    std::function<void(const QSize&)> OnPanelStep;

    // --- Components ---
    QWidget* pnlMain = nullptr;
    QTabWidget* pgcMain = nullptr;
    QWidget* tsIdentification = nullptr;
    QWidget* tsHidden = nullptr;
    QWidget* tsConfigReg = nullptr;
    TMovieHost* ShockwaveFlashEx = nullptr;
    QWidget* pnlUIDialog = nullptr;
    QTabWidget* pgcUIDialog = nullptr;
    QAction* actUIUpdate = nullptr;
    QAction* actModbusStats = nullptr;
    QAction* actModbusRegisters = nullptr;
    QTimer* tmrClockUpdate = nullptr;
    QTimer* tmrIdle = nullptr;

    // --- Fields ---
    QString FProductName;
    bool FDeviceLoaded = false;
    bool FOpening = false;
    bool FClosing = false;
    bool FRegisterMapsLoaded = false;
    QPointer<QWidget> FRegisterEditor;
    // The log tables the log pages show until the first download.
    TLogTable* dsHourlyLogs = nullptr;
    TLogTable* dsDailyLogs = nullptr;
    TLogTable* dsUserEvents = nullptr;

    const TInstrumentServices& Services() const { return FServices; }

  protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // An action of the view's action list, with its caption and shortcut.
    QAction* NewViewAction(const char* name, const QString& caption,
                           const QKeySequence& shortcut = {});
    // Places the panel's collapsed or full rectangle at the movie's page area.
    void placePanel(const QSize& size);
    void panelStep(const QSize& size);
    void pgcMainMouseDown(QMouseEvent* e);
    // The panel tells the device view's state as it slides out and back.
    virtual void SetUIPanelOpen(bool /*Open*/) {}

    TInstrumentServices FServices;

  private:
    QList<QAction*> FInstrumentActions;
    QSet<QObject*> FWatchedButtons;
};
