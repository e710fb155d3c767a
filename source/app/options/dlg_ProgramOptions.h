#pragma once
// The program options: every program setting on five pages, a test of the fastest baud rate the
// connected device sustains, and the clearing of the device's EEPROM. Device work runs on the
// dialog's own access queue "OPTIONS", which lives only while the dialog is open. The settings
// file is written on OK; the caller then takes the new settings over (ApplyToProgram).
#include "dlg_editorbase.h"

#include <QGroupBox>
#include <QStyle>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QToolButton;
class TdmAccessQueue;

// A titled group of radio buttons with an item index (-1: none chosen).
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
  public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent,
                Qt::Orientation orientation = Qt::Vertical);
    int ItemIndex() const;
    // Silent: only a user's click reports a change.
    void SetItemIndex(int index);
    int Count() const;
  signals:
    void Clicked(int index);

  private:
    QButtonGroup* FGroup;
};

class TdlgProgramOptions : public TdlgEditorBase
{
    Q_OBJECT
  public:
    TdlgProgramOptions();
    ~TdlgProgramOptions() override;

    // Set by the caller before each run.
    bool AllowClearEEPROM = true;
    bool AllowTestBaudRates = true;
    // True after a completed Clear EEPROM: the device view returns to the welcome screen.
    bool ReturnToWelcome = false;

    // Runs the dialog modally; true when it was closed with OK (the settings are written then).
    bool Execute();
    // Takes the communication and logging settings of a confirmed run over into the running
    // program: auto-negotiation on connect, the master's RTS control, presend delay, retries and
    // time-out, the time-out kind and both values, the data-log file and extended addressing.
    void ApplyToProgram() const;

    // The fastest link baud rate the device sustains, -1 when none, -2 when cancelled.
    int NegotiateBestBaudRate();

    // What Clear EEPROM does to the device: the connected device's erase, raising on a failure.
    // "Clear EEPROM" stays disabled while none is set.
    std::function<void()> ClearEEPROMOperation;

    int EditTimeoutExtend = 0; // % extension of the optimal time-out
    int EditFixedTimeout = 0;  // ms
    bool SavedBaudSessionOpen = false;
    int SavedNegotiatedBaud = 0;
    bool ClearEEPROMDone = false;
    // The private queue "OPTIONS" while the dialog runs.
    std::unique_ptr<TdmAccessQueue> OptionsQueue;

    QTreeWidget* trvOptions;
    QStackedWidget* pgcOptions;
    QWidget* tsGeneral;
    QWidget* tsAutorun;
    QWidget* tsCOMPort;
    QWidget* tsDownloading;
    QWidget* tsAdvanced;
    // General
    QSpinBox* edtTimeSyncThreshold;
    // Autorun
    TRadioGroup* rgpAutorunOptions;
    QCheckBox* chkAlwaysDoAction;
    // Communications
    QLabel* lblCurrentLinkBaud;
    QCheckBox* chkAlwaysExpressConnect;
    QSpinBox* edtPresendDelay;
    QSpinBox* edtRetryCount;
    QSpinBox* edtTimeout;
    QLabel* lblPeriodTypeUnits;
    TRadioGroup* rgpTimeoutPeriodType;
    QPushButton* btnResetDefaults;
    QCheckBox* chkTurboCommMode;
    QCheckBox* chkToggleRTS;
    QPushButton* btnTestBaudRates;
    QCheckBox* chkUseBaudSessions;
    QCheckBox* chkEnableExtAddressSupport;
    // Downloading
    TRadioGroup* rgpAutosaveLogFileType;
    QCheckBox* chkAlwaysMarkAsRead;
    QCheckBox* chkUseQuoteDelimiter;
    QCheckBox* chkRoundFlowValues;
    // Advanced
    QPushButton* btnClearEEPROM;
    QLineEdit* edtDataLogFilename;
    QToolButton* btnDataLogFilename;
    QCheckBox* chkAutoLogging;

    // Queued callbacks of the options queue.
    void Queued_TestBaudRates();
    void Queued_ClearEEPROM();
    void Queued_ClearEEPROMWatchdog();

    // Every number field holds a number of its range; else a warning, and the field's page and
    // the field take the focus.
    bool NumberFieldsAreValid();

  public slots:
    void accept() override;
    void reject() override;

  private:
    QWidget* NewPage(const QString& node, const QString& title, QStyle::StandardPixmap icon);
    void BuildGeneralPage();
    void BuildAutorunPage();
    void BuildCommunicationsPage();
    void BuildDownloadingPage();
    void BuildAdvancedPage();

    void LoadControls();
    void SaveControls();
    void FormUpdate();
    void TimeoutTypeClicked(int index);
    void StoreTimeoutBox();
    void ResetToDefaults();
    void PageChanged();
    void ChooseDataLogFile();
    void TestNowClick();
    void ClearEEPROMClick();
    void LogLinkSettings();

    enum class TRequestPlace { Back, Front };
    void Queue(const QString& operation, void (TdlgProgramOptions::*callback)(), bool promptOnError,
               bool needsSession, TRequestPlace place = TRequestPlace::Back);

    bool FLoading = false;
    int FShownTimeoutType = 0; // the type whose value the time-out box holds
};

// The one options dialog, created without owner on first use.
TdlgProgramOptions& ProgramOptionsDialog();
// Frees it (the end of the program).
void FreeProgramOptionsDialog();
