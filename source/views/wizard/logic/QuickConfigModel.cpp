/*
 * Keeps the wizard's values apart from its widgets. FillWizardValues reads each register variable
 * through TValueAccessors into a TQuickConfigValues; a row that is missing, not finite or outside
 * its list keeps the value from the given defaults. StoreWizardValues writes the values back, but
 * only after ValidateWizardValues passes. The navigation functions send the input-source sheet to
 * either the K-factor sheet or the pulse-volume sheet, and send Back from the display sheet the
 * same way, so a pass through them visits only one of the two. The pulse volume is shown as 1 /
 * factor, and PulseVolumeAsRead keeps the factor and its text so that PulseInputFactor can write
 * an unedited volume back unchanged. BuildWizardSummary turns the same values into the grouped
 * rows of the last sheet.
 */
#include "QuickConfigModel.h"

#include "Exceptions.h"
#include "Format.h"
#include "header.h"
#include "pd_devchars.h"
#include "pd_modbusutils.h"
#include "pd_valueaccessors.h"
#include "pd_viewlists.h"
#include "pd_viewrules.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// Every problem message below starts with this prefix, except the text from SlaveAddressError,
// which is passed on as it is.
const QString kInvalid = QStringLiteral("Invalid Data Value!\r");

int intOf(const TValueAccessors& values, TRegVar var, int fallback)
{
    // A value that is present is returned unchecked, so each caller range-checks it itself, mostly
    // through itemOf.
    return values.TryGetIntValue(var).value_or(fallback);
}

// An erased register (NaN) or a missing one leaves the default.
double floatOf(const TValueAccessors& values, TRegVar var, double fallback)
{
    const float v = values.GetFloatValue(var);
    // Infinities fall back too, not only NaN.
    return std::isfinite(v) ? double(v) : fallback;
}

// An index that the list has, else the fallback.
int itemOf(int index, int count, int fallback)
{
    // Example: itemOf(7, 5, 2) gives 2, and itemOf(-1, 5, 2) also gives 2, so a stored index is
    // never negative or past the end.
    return index >= 0 && index < count ? index : fallback;
}

// 0 to 4 decimals, as the value-entry dialog holds them.
int decimalsOf(const TValueAccessors& values, TRegVar var, int fallback)
{
    // A stored 5 or a negative value leaves the fallback.
    return itemOf(intOf(values, var, fallback), 5, fallback);
}

bool inList(int index, const QStringList& list)
{
    return index >= 0 && index < list.size();
}

QString itemText(const QStringList& list, int index)
{
    // An index outside the list gives an empty text, so labels and summary rows show a blank
    // instead of indexing out of range.
    return inList(index, list) ? list[index] : QString();
}

} // namespace

const QStringList& VolumeDecimalTexts()
{
    // Item i shows 4 - i decimals, so the register holds 4 - index, which is the decimal count, in
    // both fill and store.
    static const QStringList texts{QStringLiteral("0000.0000"), QStringLiteral("00000.000"),
                                   QStringLiteral("000000.00"), QStringLiteral("0000000.0")};
    return texts;
}

const QStringList& RateDecimalTexts()
{
    // Item i shows 3 - i decimals; the register holds 3 - index, so a stored 3 is item 0 and a
    // stored 0 is "000000.".
    static const QStringList texts{QStringLiteral("000.000"), QStringLiteral("0000.00"),
                                   QStringLiteral("00000.0"), QStringLiteral("000000.")};
    return texts;
}

const QStringList& PulseVolumeUnitTexts()
{
    static const QStringList texts{QStringLiteral("units/pulse"), QStringLiteral("gal/pulse"),
                                   QStringLiteral("bbl/pulse"),   QStringLiteral("m³/pulse"),
                                   QStringLiteral("cf/pulse"),    QStringLiteral("L/pulse")};
    return texts;
}

const QStringList& WizardBaudTexts()
{
    // The position in this list is the value written to rvBaudRate and the index StoreWizardValues
    // reads from BaudRateTable.
    static const QStringList texts{QStringLiteral("300 baud"),   QStringLiteral("600 baud"),
                                   QStringLiteral("1200 baud"),  QStringLiteral("2400 baud"),
                                   QStringLiteral("4800 baud"),  QStringLiteral("9600 baud"),
                                   QStringLiteral("19.2 Kbaud"), QStringLiteral("38.4 Kbaud"),
                                   QStringLiteral("57.6 Kbaud"), QStringLiteral("115.2 Kbaud")};
    return texts;
}

const QStringList& InputSourceTexts()
{
    static const QStringList texts{QStringLiteral("Turbine"), QStringLiteral("Pulse")};
    return texts;
}

const QStringList& HostConnectionTexts()
{
    static const QStringList texts{QStringLiteral("Direct to host"),
                                   QStringLiteral("Radio link to host")};
    return texts;
}

QString TQuickConfigValues::KFactorText() const
{
    return FormatFloatDecimals(KFactor, KFactorDecimals);
}
QString TQuickConfigValues::LowFlowText() const
{
    return FormatFloatDecimals(LowFlow, FlowDecimals);
}
QString TQuickConfigValues::HighFlowText() const
{
    return FormatFloatDecimals(HighFlow, FlowDecimals);
}
QString TQuickConfigValues::OutputPulseVolumeText() const
{
    return FormatFloatDecimals(OutputPulseVolume, OutputPulseDecimals);
}
QString TQuickConfigValues::FlowRateUnitsText() const
{
    // The two texts are joined with no separator; either half is empty when its index is outside
    // its list.
    return itemText(ViewLists::VolumeUnits(), FlowRateUnits) +
           itemText(ViewLists::TimeBases(), FlowRateTimeBase);
}
QString TQuickConfigValues::FlowTotalUnitText() const
{
    return itemText(ViewLists::VolumeUnits(), FlowTotalUnits);
}

// --- Navigation ---

int QuickConfigNextSheet(int sheet, bool pulseInput)
{
    // From qsKFactor, plain sheet + 1 would land on qsPulseVolume, so both input sheets jump
    // straight to qsDisplay. The summary is its own next sheet, so Next never runs past the end.
    switch (sheet) {
    case qsInputSource:
        return pulseInput ? qsPulseVolume : qsKFactor;
    case qsKFactor:
    case qsPulseVolume:
        return qsDisplay;
    case qsSummary:
        return qsSummary;
    default:
        return sheet + 1;
    }
}

int QuickConfigBackSheet(int sheet, bool pulseInput)
{
    // Mirrors QuickConfigNextSheet: both input sheets go back to the input source, and the display
    // sheet returns to whichever input sheet pulseInput selects.
    switch (sheet) {
    case qsWelcome:
        return -1;
    case qsKFactor:
    case qsPulseVolume:
        return qsInputSource;
    case qsDisplay:
        return pulseInput ? qsPulseVolume : qsKFactor;
    default:
        return sheet - 1;
    }
}

QString QuickConfigNextCaption(int sheet)
{
    return sheet == qsSummary ? QStringLiteral("&Apply") : QStringLiteral("&Next >");
}

QString QuickConfigSheetTitle(int sheet)
{
    // Indexed by TQuickConfigSheet order. The two "STEP 4" titles share one step because only one
    // of those sheets is visited. A sheet outside the list gets an empty title.
    static const QStringList titles{QStringLiteral("Welcome to the RV-500 Configuration Wizard"),
                                    QStringLiteral("Reset to Factory Defaults Warning"),
                                    QStringLiteral("STEP 1 of 9:  Assign well name"),
                                    QStringLiteral("STEP 2 of 9:  Set system time"),
                                    QStringLiteral("STEP 3 of 9:  Select type of input signal"),
                                    QStringLiteral("STEP 4 of 9:  Enter turbine K-factor"),
                                    QStringLiteral("STEP 4 of 9:  Enter volume per input pulse"),
                                    QStringLiteral("STEP 5 of 9:  Configure display units"),
                                    QStringLiteral("STEP 6 of 9:  Configure 4-20 mA output"),
                                    QStringLiteral("STEP 7 of 9:  Configure scaled pulse output"),
                                    QStringLiteral("STEP 8 of 9:  Configure MODBUS® parameters"),
                                    QStringLiteral("STEP 9 of 9:  Configuration Summary")};
    return itemText(titles, sheet);
}

// --- The register variable table ---

QString PulseVolumeTextForFactor(double factor)
{
    // Zero, NaN and infinity would give an infinite or NaN volume, so they show "0" instead.
    if (factor == 0 || !std::isfinite(factor))
        return QStringLiteral("0");
    // "0.######": at most six decimals, no trailing zeros. Above a factor of 2,000,000 six
    // decimals would show 0, a volume the field then refuses.
    static const QRegularExpression digit(QStringLiteral("[1-9]"));
    const double volume = 1.0 / factor;
    QString text;
    // Starts at six decimals and adds one at a time until a non-zero digit appears, up to
    // PulseVolumeWidth - 2 decimals so that "0." plus the digits still fits. Example: factor 22000
    // gives 0.0000454…, so "0.000045" at six decimals; factor 5000000 gives "0.0000002" at seven.
    for (int decimals = 6; decimals <= PulseVolumeWidth - 2; ++decimals) {
        text = QString::number(volume, 'f', decimals);
        if (text.contains(digit))
            break;
    }
    // The text always has a point, because at least six decimals are printed, so chopping zeros
    // stops at the point and never eats integer digits. Example: "10.000000" becomes "10." and
    // then "10".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative volume rounds to "-0.0…", which the chopping leaves as "-0"; that case shows
    // as "0".
    return text == u"-0" ? QStringLiteral("0") : text;
}

TQuickConfigValues FillWizardValues(TMiddleTier& tier, const TQuickConfigValues& defaults)
{
    const TValueAccessors table(tier);
    TQuickConfigValues v = defaults;
    const auto high = table.TryGetIntValue(rvSerialNumberHigh);
    const auto low = table.TryGetIntValue(rvSerialNumberLow);
    // The serial number is built only when both halves are present, high word first. Example: high
    // 0x0001 and low 0x0002 give "65538".
    if (high && low)
        v.SerialNo =
            QString::number(std::uint32_t(*high & 0xFFFF) << 16 | std::uint32_t(*low & 0xFFFF));
    // The well name is read only when the data store holds a string value for it; otherwise the
    // default name stays.
    if (tier.FDataStore.LookupStrValue(rvWellname.MapID, rvWellname.VarID))
        v.WellName = DeviceFieldFromBytes(
            table.ReadConfigText(rvWellname.MapID, rvWellname.VarID, WellNameWidth));
    v.ContractHour = itemOf(intOf(table, rvContractHour, v.ContractHour),
                            ViewLists::ContractHours().size(), v.ContractHour);
    // Amplifier setting 0 means pulse input and any other value means turbine. The default is
    // encoded the same way, so a missing row keeps it.
    v.PulseInput = intOf(table, rvT1AmplifierSetting, v.PulseInput ? 0 : 1) == 0;
    v.KFactor = floatOf(table, rvT1Factor1, v.KFactor);
    v.KFactorDecimals = decimalsOf(table, rvT1FactorDecimal, v.KFactorDecimals);
    // The pulse volume text is derived even for a turbine input, so switching to pulse shows the
    // device's factor as a volume.
    v.PulseVolumeText = PulseVolumeTextForFactor(v.KFactor);
    // Pairing the read factor with its text lets PulseInputFactor write back exactly 22000 while
    // "0.000045" is still shown, instead of 1 / 0.000045 = 22222.2.
    v.PulseVolumeAsRead = TQuickConfigValues::TPulseVolumeAsRead{v.KFactor, v.PulseVolumeText};
    const int factorUnits = itemOf(intOf(table, rvT1FactorUnits, v.KFactorUnits),
                                   ViewLists::FactorUnits().size(), v.KFactorUnits);
    v.KFactorUnits = factorUnits;
    // One register holds the units for both input types, so both unit lists start on the same
    // item.
    v.PulseVolumeUnits = factorUnits;
    v.FlowTotalUnits =
        itemOf(TUnitCode{intOf(table, rvT1VolumeUnits, v.FlowTotalUnits)}.UnitIndex(),
               ViewLists::VolumeUnits().size(), v.FlowTotalUnits);
    // The register holds the decimal count. Example: 2 gives index 2, "000000.00". A stored 0
    // gives 4, which the min turns into 3, the one-decimal item. A stored 5 gives -1, which keeps
    // the default.
    v.FlowTotalDecimals =
        itemOf(std::min(3, 4 - intOf(table, rvT1VolumeDecimal, 4 - v.FlowTotalDecimals)),
               VolumeDecimalTexts().size(), v.FlowTotalDecimals);
    v.FlowRateUnits =
        itemOf(TUnitCode{intOf(table, rvT1RateVolumeUnits, v.FlowRateUnits)}.UnitIndex(),
               ViewLists::VolumeUnits().size(), v.FlowRateUnits);
    v.FlowRateTimeBase = itemOf(intOf(table, rvT1RateTimeBase, v.FlowRateTimeBase),
                                ViewLists::TimeBases().size(), v.FlowRateTimeBase);
    // Example: a stored 1 gives index 2, "00000.0"; a stored 4 gives -1, which keeps the default.
    v.FlowRateDecimals = itemOf(3 - intOf(table, rvT1RateDecimal, 3 - v.FlowRateDecimals),
                                RateDecimalTexts().size(), v.FlowRateDecimals);
    // Only source 1 counts as enabled; any other stored value disables the output.
    v.AnalogOutputEnabled = intOf(table, rvAnalogOut1Source, v.AnalogOutputEnabled ? 1 : 0) == 1;
    v.LowFlow = floatOf(table, rvAnalogOut1LowValue, v.LowFlow);
    v.HighFlow = floatOf(table, rvAnalogOut1HighValue, v.HighFlow);
    v.FlowDecimals = decimalsOf(table, rvAnalogOut1DecimalLocation, v.FlowDecimals);
    v.PulseOutputEnabled = intOf(table, rvPulseOut1Source, v.PulseOutputEnabled ? 1 : 0) == 1;
    // The register counts tens of milliseconds, so the default is divided by 10 before
    // TenMsSpinValue turns the count back into PulseDurationMs.
    const int tens = intOf(table, rvPulseOut1Duration, v.PulseDurationMs / 10);
    v.PulseDurationMs = TenMsSpinValue(tens);
    v.OutputPulseVolume = floatOf(table, rvPulseOut1ScaleFactor, v.OutputPulseVolume);
    v.OutputPulseDecimals = decimalsOf(table, rvPulseOut1DecimalLocation, v.OutputPulseDecimals);
    const int address = intOf(table, rvSlaveAddress, v.ModbusAddress);
    // An address outside the allowed range is replaced by the connected slave address, clamped
    // into the range, rather than by the default.
    v.ModbusAddress =
        address >= SlaveAddressMinimum && address <= SlaveAddressMaximum
            ? address
            : std::clamp(ConnectedSlaveAddress, SlaveAddressMinimum, SlaveAddressMaximum);
    const int linkIndex = BaudRateToIndex(DeviceBaud);
    // A fallback of -1 makes a missing baud row fail the list check. The link's own rate is then
    // used when BaudRateToIndex finds it, else the default index.
    v.BaudIndex = itemOf(intOf(table, rvBaudRate, -1), WizardBaudTexts().size(),
                         linkIndex >= 0 ? linkIndex : v.BaudIndex);
    return v;
}

std::optional<double> ParsePulseVolume(const QString& text)
{
    // The pattern accepts "", ".", "1." and ".5", with no sign, exponent or grouping. The digit
    // check that follows rejects "" and ".".
    static const QRegularExpression number(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch() || !t.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return std::nullopt;
    bool ok = false;
    // The C locale makes "." the only decimal point, whatever the system locale. A long digit
    // string that overflows to infinity is refused.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> PulseInputFactor(const TQuickConfigValues& v)
{
    double factor = 0;
    // The as-read factor counts only while the text is unchanged. Example: an unchanged "0.000045"
    // gives 22000, while a typed "0.00005" gives 1 / 0.00005 = 20000. A zero volume leaves the
    // factor at 0.
    if (v.PulseVolumeAsRead && v.PulseVolumeText == v.PulseVolumeAsRead->Text)
        factor = v.PulseVolumeAsRead->Factor;
    else if (const auto volume = ParsePulseVolume(v.PulseVolumeText); volume && *volume > 0)
        factor = 1.0 / *volume;
    // The negated comparison also refuses NaN. The upper bound keeps the factor representable in
    // the float it is stored as.
    if (!(factor > 0) || factor > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return factor;
}

TQuickConfigCommSettings StoreWizardValues(TMiddleTier& tier, const TQuickConfigValues& values)
{
    // Validation runs before any write, so a failure stores nothing. It also means
    // PulseInputFactor has a value when it is dereferenced below for a pulse input.
    if (const auto problem = ValidateWizardValues(values))
        throw ERangeError(problem->Message);
    TValueAccessors table(tier);
    tier.FDataStore.SetStrValue(
        rvWellname.MapID, rvWellname.VarID,
        DeviceTextFromBytes(PaddedDeviceField(values.WellName, WellNameWidth)));
    table.PutIntValue(rvContractHour, values.ContractHour);
    table.PutIntValue(rvT1AmplifierSetting, values.PulseInput ? 0 : 1);
    // Only the turbine branch writes rvT1FactorDecimal; a pulse input leaves the stored decimal
    // count as it was.
    if (values.PulseInput) {
        table.PutFloatValue(rvT1Factor1, float(*PulseInputFactor(values)));
        table.PutIntValue(rvT1FactorUnits, values.PulseVolumeUnits);
    } else {
        table.PutFloatValue(rvT1Factor1, float(values.KFactor));
        table.PutIntValue(rvT1FactorUnits, values.KFactorUnits);
        table.PutIntValue(rvT1FactorDecimal, values.KFactorDecimals);
    }
    table.PutIntValue(rvT1FactorType, 1); // linear
    table.PutIntValue(rvT1VolumeUnits, values.FlowTotalUnits);
    // Inverse of the fill. Example: index 3 ("0000000.0") stores 1.
    table.PutIntValue(rvT1VolumeDecimal, 4 - values.FlowTotalDecimals);
    table.PutIntValue(rvT1RateVolumeUnits, values.FlowRateUnits);
    table.PutIntValue(rvT1RateTimeBase, values.FlowRateTimeBase);
    table.PutIntValue(rvT1RateDecimal, 3 - values.FlowRateDecimals);
    table.PutIntValue(rvAnalogOut1Source, values.AnalogOutputEnabled ? 1 : 0);
    table.PutIntValue(rvAnalogOut1DecimalLocation, values.FlowDecimals);
    table.PutFloatValue(rvAnalogOut1LowValue, float(values.LowFlow));
    table.PutFloatValue(rvAnalogOut1HighValue, float(values.HighFlow));
    table.PutIntValue(rvPulseOut1Source, values.PulseOutputEnabled ? 1 : 0);
    // Integer division. Example: 50 ms stores 5.
    table.PutIntValue(rvPulseOut1Duration, values.PulseDurationMs / 10);
    table.PutIntValue(rvPulseOut1DecimalLocation, values.OutputPulseDecimals);
    table.PutFloatValue(rvPulseOut1ScaleFactor, float(values.OutputPulseVolume));
    TQuickConfigCommSettings comm;
    // Indices 0 to 5 (300 to 9600 baud) store power mode 1; 19.2 Kbaud and above store 0.
    const int powerMode = values.BaudIndex < 6 ? 1 : 0;
    // Each comm field is set only when its write succeeds, so a failed write leaves -1 in the
    // returned settings.
    if (table.PutIntValue(rvPowerMode, powerMode))
        comm.PowerMode = powerMode;
    if (table.PutIntValue(rvSlaveAddress, values.ModbusAddress))
        comm.SlaveAddress = values.ModbusAddress;
    if (table.PutIntValue(rvBaudRate, values.BaudIndex))
        comm.Baud = BaudRateTable[size_t(values.BaudIndex)];
    return comm;
}

// --- Checks before Apply ---

std::optional<TQuickConfigProblem> PulseVolumeProblem(const TQuickConfigValues& v)
{
    if (PulseInputFactor(v))
        return std::nullopt;
    // Any failure of PulseInputFactor gets this message, including text that is not a number and a
    // factor too large for a float.
    return TQuickConfigProblem{kInvalid +
                                   QStringLiteral("Volume per input pulse must be greater than 0."),
                               QStringLiteral("edtPulseVolume"), qsPulseVolume};
}

std::optional<TQuickConfigProblem> ValidateWizardValues(const TQuickConfigValues& v)
{
    // The order of the checks decides which problem is reported and which sheet is focused when
    // several fail: input, analog output, pulse output, well name, address, lists, duration.
    if (v.PulseInput) {
        if (auto problem = PulseVolumeProblem(v))
            return problem;
    } else if (!(v.KFactor > 0)) {
        return TQuickConfigProblem{kInvalid + QStringLiteral("K-Factor must be greater than 0."),
                                   QStringLiteral("edtKFactor"), qsKFactor};
    }
    // Checked only while the analog output is enabled; equal low and high values fail.
    if (v.AnalogOutputEnabled && !(v.LowFlow != v.HighFlow))
        return TQuickConfigProblem{
            kInvalid +
                QStringLiteral("Analog output low flow and high flow rates must be different."),
            QStringLiteral("edtHighFlow"), qsAnalogOutput};
    if (v.PulseOutputEnabled && !(v.OutputPulseVolume > 0))
        return TQuickConfigProblem{
            kInvalid + QStringLiteral("Scaled pulse volume per pulse must be greater than 0."),
            QStringLiteral("edtOutputPulseVolume"), qsPulseOutput};
    if (!IsDeviceFieldText(v.WellName, WellNameWidth))
        return TQuickConfigProblem{kInvalid + WellNameRuleText, QStringLiteral("edtWellname"),
                                   qsIdentification};
    if (v.ModbusAddress < SlaveAddressMinimum || v.ModbusAddress > SlaveAddressMaximum)
        return TQuickConfigProblem{
            kInvalid + QStringLiteral("Slave address out of range. Address must be between %1 "
                                      "and %2.")
                           .arg(SlaveAddressMinimum)
                           .arg(SlaveAddressMaximum),
            QStringLiteral("edtModbusAddress"), qsModbus};
    if (const auto problem =
            SlaveAddressError(v.ModbusAddress, DeviceFirmwareVersion, ExtAddressingEnabled))
        return TQuickConfigProblem{*problem, QStringLiteral("edtModbusAddress"), qsModbus};
    // Every list has one of its items chosen; the fill and the dialog keep it so.
    const struct
    {
        int index;
        const QStringList& list;
        const char* control;
        int sheet;
    } choices[] = {
        {v.ContractHour, ViewLists::ContractHours(), "cbxContractHour", qsTime},
        {v.PulseInput ? v.PulseVolumeUnits : v.KFactorUnits, ViewLists::FactorUnits(),
         v.PulseInput ? "cbxPulseVolumeUnits" : "cbxKFactorUnits",
         v.PulseInput ? qsPulseVolume : qsKFactor},
        {v.FlowTotalUnits, ViewLists::VolumeUnits(), "cbxFlowTotalUnits", qsDisplay},
        {v.FlowTotalDecimals, VolumeDecimalTexts(), "cbxFlowTotalDecimals", qsDisplay},
        {v.FlowRateUnits, ViewLists::VolumeUnits(), "cbxFlowRateUnits", qsDisplay},
        {v.FlowRateTimeBase, ViewLists::TimeBases(), "cbxFlowRateTimeBase", qsDisplay},
        {v.FlowRateDecimals, RateDecimalTexts(), "cbxFlowRateDecimals", qsDisplay},
        {v.BaudIndex, WizardBaudTexts(), "cbxBaudRate", qsModbus},
    };
    // The first entry whose index lies outside its list is reported. The factor-units entry names
    // the pulse or the K-factor control according to the input type.
    for (const auto& c : choices)
        if (!inList(c.index, c.list))
            return TQuickConfigProblem{kInvalid +
                                           QStringLiteral("Please choose an item of the list."),
                                       QString::fromLatin1(c.control), c.sheet};
    // Checked last, even when the pulse output is disabled.
    if (v.PulseDurationMs < PulseDurationMinMs || v.PulseDurationMs > PulseDurationMaxMs)
        return TQuickConfigProblem{
            kInvalid + QStringLiteral("Pulse duration must be between 10 and 655350 ms."),
            QStringLiteral("spnPulseDuration"), qsPulseOutput};
    return std::nullopt;
}

// --- Summary ---

std::vector<TQuickConfigSummaryRow> BuildWizardSummary(const TQuickConfigValues& v)
{
    // Both unit texts are lowercased once and reused, for the flow-rate rows and for the
    // volume-per-pulse row.
    const QString rateUnits = v.FlowRateUnitsText().toLower();
    const QString totalUnit = v.FlowTotalUnitText().toLower();
    const auto group = [](const char* name) {
        return TQuickConfigSummaryRow{true, QString::fromLatin1(name), {}};
    };
    const auto row = [](const char* name, const QString& value) {
        return TQuickConfigSummaryRow{false, QString::fromLatin1(name), value};
    };
    const auto yesNo = [](bool on) { return on ? QStringLiteral("YES") : QStringLiteral("NO"); };
    std::vector<TQuickConfigSummaryRow> rows;
    rows.push_back(group("Identification"));
    // The '<' replacement applies only to the shown text; the stored well name keeps its
    // characters.
    rows.push_back(row("Well Name", QString(v.WellName).replace(u'<', u'_')));
    rows.push_back(group("Time"));
    rows.push_back(row("Contract Hour", itemText(ViewLists::ContractHours(), v.ContractHour)));
    rows.push_back(group("Input"));
    // The 0 or 1 index always lies inside the two-item list, so no range check is needed.
    rows.push_back(row("Input Source", InputSourceTexts()[v.PulseInput ? 1 : 0]));
    if (v.PulseInput)
        rows.push_back(row("Pulse Volume",
                           Format(QStringLiteral("%s %s"), v.PulseVolumeText,
                                  itemText(PulseVolumeUnitTexts(), v.PulseVolumeUnits).toLower())));
    else
        rows.push_back(
            row("K-Factor", Format(QStringLiteral("%s %s"), v.KFactorText(),
                                   itemText(ViewLists::FactorUnits(), v.KFactorUnits).toLower())));
    rows.push_back(group("Display"));
    rows.push_back(row("Flow Total Decimals", itemText(VolumeDecimalTexts(), v.FlowTotalDecimals)));
    rows.push_back(row("Flow Total Units", totalUnit));
    rows.push_back(row("Flow Rate Decimals", itemText(RateDecimalTexts(), v.FlowRateDecimals)));
    rows.push_back(row("Flow Rate Units", rateUnits));
    rows.push_back(group("4-20 mA Output"));
    rows.push_back(row("Enabled", yesNo(v.AnalogOutputEnabled)));
    // The low and high rates are listed even when the output is disabled, next to its "NO" row.
    rows.push_back(
        row("Low Flow Rate", Format(QStringLiteral("%s %s"), v.LowFlowText(), rateUnits)));
    rows.push_back(
        row("High Flow Rate", Format(QStringLiteral("%s %s"), v.HighFlowText(), rateUnits)));
    rows.push_back(group("Scaled Pulse Output"));
    rows.push_back(row("Enabled", yesNo(v.PulseOutputEnabled)));
    rows.push_back(row("Pulse Duration", Format(QStringLiteral("%d msec"), v.PulseDurationMs)));
    rows.push_back(row("Volume Per Pulse",
                       Format(QStringLiteral("%s %s"), v.OutputPulseVolumeText(), totalUnit)));
    rows.push_back(group("Modbus Settings"));
    rows.push_back(row("Slave Address", QString::number(v.ModbusAddress)));
    rows.push_back(row("Baud Rate", itemText(WizardBaudTexts(), v.BaudIndex)));
    // Group rows carry an empty Value; the row order is fixed and matches the sheets' step order.
    return rows;
}
