#pragma once
// The configuration wizard without its widgets: the values of every control of its sheets, the
// way from sheet to sheet, filling the values from the register variable table and storing them
// back, the checks before Apply, and the summary rows. The dialog (dlg_QuickConfigRV5) shows
// these values and hands them back; everything a test can check without a window lives here.

#include "pd_tenms.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TMiddleTier;

// Sheets of the wizard's page control, by index.
enum TQuickConfigSheet : int {
    qsWelcome = 0,
    qsWarning,
    qsIdentification,
    qsTime,
    qsInputSource,
    qsKFactor,
    qsPulseVolume,
    qsDisplay,
    qsAnalogOutput,
    qsPulseOutput,
    qsModbus,
    qsSummary,
};
constexpr int QuickConfigSheetCount = qsSummary + 1;

// The wizard's own lists; the others are the device pages' (ViewLists).
const QStringList& VolumeDecimalTexts();   // "0000.0000" ... "0000000.0"
const QStringList& RateDecimalTexts();     // "000.000" ... "000000."
const QStringList& PulseVolumeUnitTexts(); // "units/pulse" ... "L/pulse"
const QStringList& WizardBaudTexts();      // "300 baud" ... "115.2 Kbaud", by baud index
const QStringList& InputSourceTexts();     // "Turbine", "Pulse"
const QStringList& HostConnectionTexts();  // "Direct to host", "Radio link to host"

constexpr int WellNameWidth = 20;
// The characters the pulse-volume field holds.
constexpr int PulseVolumeWidth = 16;
// Why a well name is refused (after "Invalid Data Value!\r").
inline const QString WellNameRuleText = QStringLiteral(
    "The well name holds at most 20 characters of the device's character set (not \"ÿ\").");
// The pulse duration is kept in tens of ms, in the range of every such box.
constexpr int PulseDurationMinMs = TenMsSpinMinimum;
constexpr int PulseDurationMaxMs = TenMsSpinMaximum;

// Every control's value. Each list holds an index into its list: the fill keeps it inside.
// The numbers of the read-only edits come with their decimal counts (the value-entry dialog's).
struct TQuickConfigValues
{
    QString SerialNo;
    QString WellName;
    int ContractHour = 0;
    bool PulseInput = false; // rgInputSource: "Turbine" (0) or "Pulse" (1)
    double KFactor = 0;
    int KFactorDecimals = 0; // 201;1039
    int KFactorUnits = 0;
    QString PulseVolumeText = QStringLiteral("0");
    // The factor the pulse volume was filled from and the text shown for it. While the field
    // still shows that text the factor is written back exactly as read: 1 / a rounded volume
    // would move it (22000 would become 22222.2).
    struct TPulseVolumeAsRead
    {
        double Factor = 0;
        QString Text;
    };
    std::optional<TPulseVolumeAsRead> PulseVolumeAsRead;
    int PulseVolumeUnits = 0;
    int FlowTotalUnits = 0;
    int FlowTotalDecimals = 0; // item of the volume-decimals list
    int FlowRateUnits = 0;
    int FlowRateTimeBase = 0;
    int FlowRateDecimals = 0; // item of the rate-decimals list
    bool AnalogOutputEnabled = false;
    double LowFlow = 0;
    double HighFlow = 0;
    int FlowDecimals = 0; // 301;1074, the display format of both flow rates
    bool PulseOutputEnabled = false;
    double OutputPulseVolume = 0;
    int OutputPulseDecimals = 0; // 300;1067
    int PulseDurationMs = 50;
    int ModbusAddress = 1;
    int BaudIndex = 5; // 9600 baud
    int HostConnection = 0;

    // Texts as the read-only edits show them.
    QString KFactorText() const;
    QString LowFlowText() const;
    QString HighFlowText() const;
    QString OutputPulseVolumeText() const;
    // "%s%s" of the rate unit and the time base ("gal/sec"), the flow labels of sheet 8.
    QString FlowRateUnitsText() const;
    // The flow-total unit, the label of sheet 9.
    QString FlowTotalUnitText() const;
};

// --- Navigation ---
int QuickConfigNextSheet(int sheet, bool pulseInput);
// -1 on the first sheet.
int QuickConfigBackSheet(int sheet, bool pulseInput);
// "&Apply" on the summary, "&Next >" elsewhere.
QString QuickConfigNextCaption(int sheet);
// The step title of each sheet.
QString QuickConfigSheetTitle(int sheet);

// --- The register variable table ---
// The pulse volume shown for a factor: 1 / factor, "0.######"; a volume that six decimals show
// as 0 gets as many more as show its first digit, within the field's width. "0" for a factor
// of 0.
QString PulseVolumeTextForFactor(double factor);
// The values from the middle tier's register variable table, through the views' value accessors
// (rows that are missing or hold no number leave their defaults, the controls' last values). A
// list index the device holds outside its list keeps the default's item, a baud index outside
// the list the link's own rate (DeviceBaud), so that every list has an item chosen.
TQuickConfigValues FillWizardValues(TMiddleTier& tier, const TQuickConfigValues& defaults);

// What storing the link settings gave (each -1 when its variable is missing).
struct TQuickConfigCommSettings
{
    int PowerMode = -1;
    int SlaveAddress = -1;
    int Baud = -1;
};
// Stores the values into the table; values that fail ValidateWizardValues raise ERangeError and
// store nothing.
TQuickConfigCommSettings StoreWizardValues(TMiddleTier& tier, const TQuickConfigValues& values);
// The number of a pulse volume text (C locale, digits with at most one point); nothing when it
// is not a number.
std::optional<double> ParsePulseVolume(const QString& text);
// The factor a pulse input stores: the one read while the pulse volume shows the text filled
// for it, else 1 / the typed volume; nothing when that is no factor above 0 that the device's
// float holds.
std::optional<double> PulseInputFactor(const TQuickConfigValues& values);

// --- Checks before Apply ---
// The control a failed check focuses, by its object name.
struct TQuickConfigProblem
{
    QString Message;
    QString Control;
    int Sheet = qsSummary;
};
// The first failing rule, nothing when all pass.
std::optional<TQuickConfigProblem> ValidateWizardValues(const TQuickConfigValues& values);
// The rule of the pulse-volume field alone (also checked when its sheet is left).
std::optional<TQuickConfigProblem> PulseVolumeProblem(const TQuickConfigValues& values);

// --- Summary ---
struct TQuickConfigSummaryRow
{
    bool Group = false;
    QString Setting; // group rows: the group's name
    QString Value;
};
std::vector<TQuickConfigSummaryRow> BuildWizardSummary(const TQuickConfigValues& values);
