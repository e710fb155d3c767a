#pragma once
// The configuration wizard ("Configuration Wizard"): nine steps that set up a new or unknown
// device (well name; contract hour and clock; turbine or pulse input; K-factor or volume per
// pulse; display units and decimals; the 4-20 mA output; the scaled pulse output; slave address
// and baud rate; a summary). Apply saves a backup of the device's configuration, loads its
// factory defaults, gives it back the link's address and baud rate, writes the new settings and
// takes the new link settings over. The dialog only shows and collects: sheet order, values,
// checks and summary live in QuickConfigModel, the device work in QuickConfigDevice.
//
// The class is defined in two files: dlg_QuickConfigRV5.cpp (the run, navigation and the
// controls' values) and dlg_QuickConfigRV5Sheets.cpp (the twelve sheets).
#include "QuickConfigDevice.h"
#include "QuickConfigModel.h"
#include "pd_tenmsspinbox.h"
#include "pd_valueentry.h"

#include <QDialog>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QTreeWidget;

class TdlgQuickConfigRV5 : public QDialog
{
    Q_OBJECT
  public:
    TdlgQuickConfigRV5();
    ~TdlgQuickConfigRV5() override;

    // Runs the wizard: reads the device, shows the sheets modally; true when Apply succeeded.
    bool Execute();

    // The value entry of the read-only device values: the program's value-entry dialog unless a
    // test puts a scripted one here.
    IValueEntry* ValueEntry = nullptr;

    TQuickConfigDevice& Device() { return *FDevice; }
    int CurrentSheet() const;
    bool Applying() const { return FApplying || FDevice->Applying(); }
    // The controls' values (what Apply stores).
    TQuickConfigValues ControlValues() const;
    void SetControlValues(const TQuickConfigValues& values);

    // --- Components (their object names are the controls' names) ---
    QStackedWidget* pgcWizard;
    QLabel* lblStepTitle;
    QPushButton* btnBack;
    QPushButton* btnNext;
    QPushButton* btnCancel;
    QAction* actBack;
    QAction* actNext;
    QLineEdit* edtWellname;
    QLabel* lblSerialNo;
    QComboBox* cbxContractHour;
    QLineEdit* edtRealDate;
    QLineEdit* edtRealTime;
    QPushButton* btnSyncToComputerTime;
    QGroupBox* rgInputSource;
    QButtonGroup* FInputSource;
    QLineEdit* edtKFactor;
    QPushButton* btnEditKFactor;
    QComboBox* cbxKFactorUnits;
    QPushButton* btnKFactorList;
    QLineEdit* edtPulseVolume;
    QComboBox* cbxPulseVolumeUnits;
    QComboBox* cbxFlowTotalUnits;
    QComboBox* cbxFlowTotalDecimals;
    QComboBox* cbxFlowRateUnits;
    QComboBox* cbxFlowRateTimeBase;
    QComboBox* cbxFlowRateDecimals;
    QCheckBox* chkEnableAnalogOutput;
    QLineEdit* edtLowFlow;
    QLineEdit* edtHighFlow;
    QPushButton* btnEditLowFlow;
    QPushButton* btnEditHighFlow;
    QLabel* lblLowFlowUnits;
    QLabel* lblHighFlowUnits;
    QCheckBox* chkEnablePulseOutput;
    QLineEdit* edtOutputPulseVolume;
    QPushButton* btnEditOutputPulseVolume;
    QLabel* lblOutputPulseVolumeUnits;
    TTenMsSpinBox* spnPulseDuration;
    QSpinBox* edtModbusAddress;
    QComboBox* cbxBaudRate;
    QGroupBox* rgHostConnection;
    QButtonGroup* FHostConnection;
    QTreeWidget* tlstSummary;
    QTimer* tmrClockUpdate;

    // Navigation as the buttons do it.
    void actBackExecute();
    void actNextExecute();

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // dlg_QuickConfigRV5Sheets.cpp
    void CreateSheets();
    QWidget* NewSheet(const char* name);
    QWidget* CreateWelcomeSheet();
    QWidget* CreateWarningSheet();
    QWidget* CreateIdentificationSheet();
    QWidget* CreateTimeSheet();
    QWidget* CreateInputSourceSheet();
    QWidget* CreateKFactorSheet();
    QWidget* CreatePulseVolumeSheet();
    QWidget* CreateDisplaySheet();
    QWidget* CreateAnalogOutputSheet();
    QWidget* CreatePulseOutputSheet();
    QWidget* CreateModbusSheet();
    QWidget* CreateSummarySheet();

    // dlg_QuickConfigRV5.cpp
    void ShowSheet(int sheet);
    void EnterWizardPage(int sheet);
    void UpdateActions();
    void BuildSummary();
    void Apply();
    // Refuses the sheet's own field when it is not acceptable (the pulse volume on leaving it).
    bool LeaveSheetOk(int sheet);
    void Refuse(const TQuickConfigProblem& problem);
    void tmrClockUpdateTimer();
    // The value-entry dialog on a device value of the wizard's values, then its edit shown again.
    void EditDeviceValue(QLineEdit* edit);
    void btnKFactorListClick();
    void ShowDeviceValues();

    std::unique_ptr<TQuickConfigDevice> FDevice;
    // The values without a control of their own (the numbers and decimals of the read-only edits).
    TQuickConfigValues FValues;
    bool FApplying = false;
};

// The one wizard: created without owner on first use, freed when the application quits. The
// welcome screen and the device view run this same instance, so what it remembers of reset
// devices holds for both.
TdlgQuickConfigRV5& GetQuickConfigDialog();
// A configuration file was loaded into the device with the serial number: the wizard no longer
// counts it as reset, also when it reset it in an earlier run of the program.
void ConfigFileLoadedIntoDevice(const QString& serialNo);
// Frees it now (tests).
void FreeQuickConfigDialog();
