#pragma once
// The program options: every program setting on five pages, a test of the fastest baud rate the
// connected device sustains, and the clearing of the device's EEPROM. The widget lays out the
// pages and copies the values of the options (TProgramOptions, which binds them to the settings
// file) into its controls and back; the device work runs through TOptionsRequests on the
// dialog's own access queue "OPTIONS", which lives only while the dialog is open. The settings
// file is written on OK; the caller then takes the new settings over (ApplyToProgram).
#include "RadioGroup.h"
#include "dlg_editorbase.h"
#include "pc_ProgramOptions.h"
#include "pd_optionsrequests.h"

#include <QStyle>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QToolButton;
class TdmAccessQueue;

class TdlgProgramOptions : public TdlgEditorBase, private IProgramOptionsHost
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
    // program (TProgramOptions::ApplyToProgram).
    void ApplyToProgram() const;

    // The fastest link baud rate the device sustains, -1 when none, -2 when cancelled.
    int NegotiateBestBaudRate() { return FRequests.NegotiateBestBaudRate(); }

    // The options as the controls showed them when last loaded or saved.
    const TProgramOptions& Options() const { return FOptions; }
    // The device work; its ClearEEPROMOperation is what "Clear EEPROM" does.
    TOptionsRequests& Requests() { return FRequests; }
    // The private queue "OPTIONS" while the dialog runs, else none.
    TdmAccessQueue* OptionsQueue() const { return FRequests.Queue(); }

    // The controls, by the names the pages give them.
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

  public slots:
    void accept() override;
    void reject() override;

  private:
    // The pages (dlg_ProgramOptionsPages.cpp).
    QWidget* NewPage(const char* name, const QString& node, const QString& title,
                     QStyle::StandardPixmap icon);
    QSpinBox* NewNumberField(QWidget* parent, const char* name);
    void BuildGeneralPage();
    void BuildAutorunPage();
    void BuildCommunicationsPage();
    void BuildDownloadingPage();
    void BuildAdvancedPage();

    // The options' values into the controls and back.
    void PutControls();
    void TakeControls();

    void LoadControls();
    void SaveControls();
    void FormUpdate();
    // Every number field holds a number of its range; else a warning, and the field's page and
    // the field take the focus.
    bool NumberFieldsAreValid();
    void TimeoutTypeClicked();
    void ResetToDefaults();
    void PageChanged();
    void ChooseDataLogFile();

    // IProgramOptionsHost
    void NegotiatedBaudChanged() override;
    void UseBaudSession(bool use) override;
    void PostMainCaption(const QString& caption) override;
    void EEPROMCleared() override;

    TProgramOptions FOptions;
    TOptionsRequests FRequests;
};

// The one options dialog, created without owner on first use.
TdlgProgramOptions& ProgramOptionsDialog();
// Frees it (the end of the program).
void FreeProgramOptionsDialog();
