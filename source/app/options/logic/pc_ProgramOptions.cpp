/*
 * Ties each value shown by the options dialog to its control name and, where one exists, its
 * stored setting, and walks that table to read and write every value through TAppInfo with
 * std::visit. A single time-out box stands for two stored values: FShownTimeoutType tells which
 * one it holds, and StoreTimeoutBox and TimeoutTypeChanged move values between the box and the two
 * fields. A second table gives the number fields' ranges, used both to build spin boxes and to
 * check typed text. BeginRun must come before Load, because Load copies the session state saved
 * there; ApplyToProgram then pushes the confirmed values into program-wide state and the master.
 */
#include "pc_ProgramOptions.h"

#include "Exceptions.h"
#include "Trace.h"
#include "app_info.h"
#include "header.h"
#include "pd_modbus.h"

#include <cstdint>

namespace {

using V = TProgramOptionValues;

// T is deduced from the member pointer and picks the variant alternative, so only bool, int and
// QString members can be bound; a null setting marks a value with no stored key, as for edtTimeout
// and chkUseBaudSessions.
template <typename T>
TOptionBinding bind(const char* control, T V::*member, const TSetting<T>* setting = nullptr)
{
    return {QString::fromLatin1(control), TOptionField<T>{member, setting}};
}

// Trace texts: booleans as "True"/"False", numbers in decimal, strings as they are.
QString traceText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
QString traceText(int value)
{
    return QString::number(value);
}
QString traceText(const QString& value)
{
    return value;
}

template <typename T> void readField(const TAppInfo& settings, V& values, const TOptionField<T>& f)
{
    // A binding without a setting keeps whatever the value already had.
    if (f.Setting)
        values.*f.Member = settings.Read(*f.Setting);
}

// Writes one value and traces it under its key; false when the write failed.
template <typename T> bool writeField(TAppInfo& settings, const V& values, const TOptionField<T>& f)
{
    if (!f.Setting)
        return true;
    const T& value = values.*f.Member;
    // Compiled only for int fields, so the skip covers every int binding; the spin boxes start at
    // 0, so in practice only a radio index of -1 is skipped, with no write and no trace.
    if constexpr (std::is_same_v<T, int>) {
        // A radio group with nothing chosen (a stored index it does not know): the stored one
        // stays.
        if (value < 0)
            return true;
    }
    const bool written = settings.Write(*f.Setting, value);
    // Traced even when the write failed, as "Key: value"; the failure reaches the caller only
    // through the return value.
    Trace::Send(f.Setting->Key + QStringLiteral(": ") + traceText(value));
    return written;
}

} // namespace

// Built once, on the first call, and shared by Load, Save and the dialog.
const std::vector<TOptionBinding>& ProgramOptionBindings()
{
    // The order is the order of the pages, and the order in which OK writes and traces.
    static const std::vector<TOptionBinding> bindings = {
        bind("edtTimeSyncThreshold", &V::TimeSyncThreshold, &Settings::ClockSyncThreshold),
        bind("rgpAutorunOptions", &V::AutorunOptions, &Settings::AutorunSelectedAction),
        bind("chkAlwaysDoAction", &V::AlwaysDoAction, &Settings::AutorunAlwaysDoSelected),
        bind("chkAlwaysExpressConnect", &V::AlwaysExpressConnect, &Settings::ExpressOnStartup),
        bind("chkTurboCommMode", &V::TurboCommMode, &Settings::AutoNegotiateOnConnect),
        bind("chkToggleRTS", &V::ToggleRTS, &Settings::ModbusUseRTSControl),
        bind("edtPresendDelay", &V::PresendDelay, &Settings::ModbusPresendDelay),
        bind("edtRetryCount", &V::RetryCount, &Settings::ModbusRetries),
        bind("chkEnableExtAddressSupport", &V::EnableExtAddressSupport,
             &Settings::ModbusExtAddressSupport),
        bind("rgpTimeoutPeriodType", &V::TimeoutPeriodType, &Settings::ModbusTimeoutType),
        bind("EditTimeoutExtend", &V::EditTimeoutExtend, &Settings::ModbusTimeoutExtend),
        bind("EditFixedTimeout", &V::EditFixedTimeout, &Settings::ModbusTimeout),
        bind("edtTimeout", &V::Timeout),
        bind("rgpAutosaveLogFileType", &V::AutosaveLogFileType, &Settings::ArchiveAutosaveFileType),
        bind("chkAlwaysMarkAsRead", &V::AlwaysMarkAsRead, &Settings::ArchiveAlwaysMarkAsRead),
        bind("chkUseQuoteDelimiter", &V::UseQuoteDelimiter,
             &Settings::ArchiveUseQuoteDelimiterForCSV),
        bind("chkRoundFlowValues", &V::RoundFlowValues, &Settings::ArchiveRoundFlowValues),
        bind("edtDataLogFilename", &V::DataLogFilename, &Settings::LogFilename),
        bind("chkAutoLogging", &V::AutoLogging, &Settings::AutoLogging),
        bind("chkUseBaudSessions", &V::UseBaudSessions),
    };
    return bindings;
}

const std::vector<TNumberField>& ProgramOptionNumberFields()
{
    // Rows are checked in this order, so the first out-of-range field in page order is the one
    // reported.
    static const std::vector<TNumberField> fields = {
        {QStringLiteral("edtTimeSyncThreshold"), 0, 1000000},
        // The master holds the pre-send delay in 16 bits: the field takes what it can keep.
        {QStringLiteral("edtPresendDelay"), 0, 65535},
        {QStringLiteral("edtRetryCount"), 0, 1000},
        {QStringLiteral("edtTimeout"), 0, 1000000},
    };
    return fields;
}

const TNumberField& NumberField(const QString& control)
{
    // A linear search over four rows; an unknown name throws, so a spin box built for a name
    // missing from the table fails when its page is built.
    for (const TNumberField& field : ProgramOptionNumberFields())
        if (field.Control == control)
            return field;
    throw Exception(QStringLiteral("No number field ") + control);
}

// Text is trimmed and must parse as a whole int: "  42 " passes, while "", "4.5" and "12a" fail.
// Example: edtRetryCount holding "1001" gives that control and "Please enter a number from 0 to
// 1000."
std::optional<TFieldFailure>
CheckNumberFields(const std::function<QString(const QString& control)>& typedText)
{
    for (const TNumberField& field : ProgramOptionNumberFields()) {
        bool ok = false;
        const int value = typedText(field.Control).trimmed().toInt(&ok);
        if (ok && value >= field.Minimum && value <= field.Maximum)
            continue;
        return TFieldFailure{field.Control, QStringLiteral("Please enter a number from %1 to %2.")
                                                .arg(field.Minimum)
                                                .arg(field.Maximum)};
    }
    return std::nullopt;
}

QString LinkBaudText(bool session, int negotiatedBaud, int deviceBaud)
{
    // LinkBaudText(true, 57600, 9600) gives "57600 baud (auto)"; LinkBaudText(false, 57600, 9600)
    // gives "9600 baud".
    return session ? QStringLiteral("%1 baud (auto)").arg(negotiatedBaud)
                   : QStringLiteral("%1 baud").arg(deviceBaud);
}

QString TimeoutUnitsText(int timeoutType)
{
    // Any type other than 0 counts as fixed, the same rule Load applies.
    return timeoutType == 0 ? QStringLiteral("% extend optimal timeout periods")
                            : QStringLiteral("msec");
}

QString BaudSessionCaption(int negotiatedBaud)
{
    return QStringLiteral("Enable auto-negotiated baud rate (%1 baud)").arg(negotiatedBaud);
}

bool ClearEEPROMEnabled(bool allowed, bool haveOperation)
{
    return allowed && haveOperation;
}

// --- TProgramOptions -------------------------------------------------------------------------

void TProgramOptions::BeginRun(bool sessionOpen, int negotiatedBaud)
{
    // Kept so that Load, possibly called later in the run, can restore these values.
    FSavedSessionOpen = sessionOpen;
    FSavedNegotiatedBaud = negotiatedBaud;
}

void TProgramOptions::Load(const TAppInfo& settings)
{
    for (const TOptionBinding& b : ProgramOptionBindings())
        std::visit([&](const auto& field) { readField(settings, Values, field); }, b.Field);
    // Any type but 0 is the fixed time-out, as the master reads it.
    Values.TimeoutPeriodType = Values.TimeoutPeriodType == 0 ? 0 : 1;
    // Set before Timeout is filled, so the box and FShownTimeoutType agree from the start.
    FShownTimeoutType = Values.TimeoutPeriodType;
    Values.Timeout = TimeoutOf(FShownTimeoutType);
    // A name without a folder is shown where the log really goes.
    Values.DataLogFilename = settings.DataLogFileName(Values.DataLogFilename);
    Values.UseBaudSessions = FSavedSessionOpen;
    // The global rate returns to its value at BeginRun, so a rate set by a test earlier in the run
    // is undone by a Load.
    NegotiatedBaud = FSavedNegotiatedBaud;
}

bool TProgramOptions::Save(TAppInfo& settings)
{
    // Runs before the bindings are written, so the box's last edit reaches EditTimeoutExtend or
    // EditFixedTimeout; edtTimeout has no setting of its own and is never written.
    StoreTimeoutBox();
    Values.DataLogFilename = settings.DataLogFileName(Values.DataLogFilename);
    bool written = true;
    for (const TOptionBinding& b : ProgramOptionBindings())
        std::visit(
            [&](const auto& field) { written = writeField(settings, Values, field) && written; },
            b.Field);
    BaudSessionOpen = Values.UseBaudSessions;
    // Traced here because its binding has no setting, so writeField skips it.
    Trace::Send(QStringLiteral("UseBaudSessions: ") + traceText(BaudSessionOpen));
    return written;
}

int& TProgramOptions::TimeoutOf(int type)
{
    // Returns a reference, so callers can both read the field and assign to it; type 0 selects the
    // extension, any other type the fixed time-out.
    return type == 0 ? Values.EditTimeoutExtend : Values.EditFixedTimeout;
}

// Example: the box shows Fixed with 500 and the user picks Optimal; 500 goes into EditFixedTimeout
// and the box gets EditTimeoutExtend. The box must be stored before FShownTimeoutType changes, or
// its value would land in the new type's field.
bool TProgramOptions::TimeoutTypeChanged()
{
    const int chosen = Values.TimeoutPeriodType;
    if (chosen == FShownTimeoutType)
        return false;
    StoreTimeoutBox();
    FShownTimeoutType = chosen;
    Values.Timeout = TimeoutOf(chosen);
    return true;
}

void TProgramOptions::StoreTimeoutBox()
{
    TimeoutOf(FShownTimeoutType) = Values.Timeout;
}

void TProgramOptions::ResetToDefaults()
{
    Values.PresendDelay = Settings::ModbusPresendDelay.Default;
    Values.RetryCount = Settings::ModbusRetries.Default;
    // FShownTimeoutType moves with the type, so a later TimeoutTypeChanged compares against the
    // default type; values outside the timing group keep their current values.
    Values.TimeoutPeriodType = FShownTimeoutType = Settings::ModbusTimeoutType.Default;
    Values.EditTimeoutExtend = Settings::ModbusTimeoutExtend.Default;
    Values.EditFixedTimeout = Settings::ModbusTimeout.Default;
    Values.Timeout = Values.EditTimeoutExtend;
}

// Const, yet it writes program-wide values; a null settings pointer leaves the file name as
// entered, and a null master changes only the program-wide values.
void TProgramOptions::ApplyToProgram(const TAppInfo* settings, TpdModbus* master) const
{
    AutoNegotiateEnabled = Values.TurboCommMode;
    OptimalTimeout = Values.TimeoutPeriodType == 0;
    FixedTimeout = Values.EditFixedTimeout;
    TimeoutExtend = Values.EditTimeoutExtend;
    AutoLogFileName =
        settings ? settings->DataLogFileName(Values.DataLogFilename) : Values.DataLogFilename;
    ExtAddressingEnabled = Values.EnableExtAddressSupport;
    if (master) {
        master->SetUseRTSControl(Values.ToggleRTS);
        // The cast is lossless within the field's range of 0 to 65535.
        master->SetPresendDelay(std::uint32_t(Values.PresendDelay));
        master->SetRetries(Values.RetryCount);
        // The master always gets the fixed time-out, whichever type is chosen; the type reaches
        // the program through OptimalTimeout.
        master->SetTimeout(Values.EditFixedTimeout);
    }
}
