#pragma once
// The program options as data: what each control of the options dialog shows, which setting it
// stands for, the one time-out box that holds two values, the number fields' ranges, the texts
// the dialog derives from its state, and what a confirmed run takes over into the running
// program. The dialog copies these values into its controls and back; everything it decides
// lives here and is tested without widgets.
#include "pd_settings.h"

#include <QString>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class TAppInfo;
class TpdModbus;

// What the dialog's controls show, named after the controls (without their prefix), and the
// two time-out values the dialog keeps aside.
struct TProgramOptionValues
{
    int TimeSyncThreshold = 0;
    int AutorunOptions = 0; // item index; -1: none chosen
    bool AlwaysDoAction = false;
    bool AlwaysExpressConnect = false;
    bool TurboCommMode = false;
    bool ToggleRTS = false;
    int PresendDelay = 0;
    int RetryCount = 0;
    bool EnableExtAddressSupport = false;
    int TimeoutPeriodType = 0;   // 0 Optimal, 1 Fixed
    int Timeout = 0;             // the box: the value of the type it shows
    int EditTimeoutExtend = 0;   // % extension of the optimal time-out
    int EditFixedTimeout = 0;    // ms
    int AutosaveLogFileType = 0; // 0 CSV, 1 XLS; -1: none chosen
    bool AlwaysMarkAsRead = false;
    bool UseQuoteDelimiter = false;
    bool RoundFlowValues = false;
    QString DataLogFilename;
    bool AutoLogging = false;
    bool UseBaudSessions = false; // no key: the running program's baud session

    bool operator==(const TProgramOptionValues&) const = default;
};

// One value of the options and the setting it is read from and written to (none: the dialog's
// own state).
template <typename T> struct TOptionField
{
    T TProgramOptionValues::*Member;
    const TSetting<T>* Setting;
};

// A control (by its objectName) or a field of the dialog, bound to its value.
struct TOptionBinding
{
    QString Control;
    std::variant<TOptionField<bool>, TOptionField<int>, TOptionField<QString>> Field;
};

// Every value of the options, in the order of the pages; a name that is no control of the
// dialog ("EditTimeoutExtend", "EditFixedTimeout") is a value the dialog keeps aside.
const std::vector<TOptionBinding>& ProgramOptionBindings();

// A number field and the range it accepts.
struct TNumberField
{
    QString Control;
    int Minimum;
    int Maximum;
};
// In the order of the pages; the first failing one is reported.
const std::vector<TNumberField>& ProgramOptionNumberFields();
const TNumberField& NumberField(const QString& control);

struct TFieldFailure
{
    QString Control;
    QString Message;
};
// The first number field whose typed text is no whole number of its range, with its warning.
std::optional<TFieldFailure>
CheckNumberFields(const std::function<QString(const QString& control)>& typedText);

// "9600 baud", or with a baud session "57600 baud (auto)" at the negotiated rate.
QString LinkBaudText(bool session, int negotiatedBaud, int deviceBaud);
// The unit beside the time-out box for a time-out type.
QString TimeoutUnitsText(int timeoutType);
QString BaudSessionCaption(int negotiatedBaud);
// "Clear EEPROM" needs the caller's leave and an erase to run.
bool ClearEEPROMEnabled(bool allowed, bool haveOperation);

// The options of one run of the dialog.
class TProgramOptions
{
  public:
    TProgramOptionValues Values;

    // The start of a run: the program's baud session and negotiated rate as they are now.
    void BeginRun(bool sessionOpen, int negotiatedBaud);

    // Every bound value from the settings (the declaration's default when absent); the box shows
    // the value of the stored type, the session box the session at the start of the run, and the
    // program's negotiated rate returns to what it was then.
    void Load(const TAppInfo& settings);
    // Stores the box (StoreTimeoutBox), writes every bound value, tracing each under its key,
    // and sets the program's baud session from the session box. False when a write failed.
    bool Save(TAppInfo& settings);
    // After Save: a session that was open and is no longer wanted must be closed on the line.
    bool SessionCloseNeeded() const { return FSavedSessionOpen && !Values.UseBaudSessions; }

    // The user chose TimeoutPeriodType: the box's value goes to the type it showed, and the
    // chosen type's value comes back. False when the type did not change.
    bool TimeoutTypeChanged();
    // The box's value into the field of the type it shows.
    void StoreTimeoutBox();
    void ResetToDefaults();

    // The values of a confirmed run into the running program: auto-negotiation, the time-out
    // kind and both values, the data-log file, extended addressing, and the master's RTS
    // control, presend delay, retries and time-out.
    void ApplyToProgram(const TAppInfo* settings, TpdModbus* master) const;

  private:
    bool FSavedSessionOpen = false;
    int FSavedNegotiatedBaud = 0;
    int FShownTimeoutType = 0; // the type whose value the box holds
};
