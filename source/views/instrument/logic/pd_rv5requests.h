#pragma once
// Every request the device view puts on the access queue, as one table: source, operation,
// prompt on error, needs the baud session, how it is queued (appended, at the head, performed at
// once), what happens to the queue first (nothing, abort, immediate abort, flush) and its
// argument. The view binds each row to one of its callbacks; nothing else decides these flags.
#include "pd_viewrequests.h"

#include <QString>

#include <optional>

enum class TRv5Request {
    ReadAfterLoadViewWatchdog,
    RefreshAppCaptionAfterLoad,
    RefreshAppCaptionLater, // after the wizard, after leaving advanced mode
    LaunchDialogFromMovie,  // "FLASH", page code
    LaunchFlowArchive,      // "MAIN", "FA" (autorun downloads)
    ShowHourlyLogs,
    MovieRealTimeUpdate, // "FLASH", "REALTIMEUPDATE"
    MovieFullUpdate,     // "FLASH", "FULLUPDATE"
    MovieTimerUpdate,    // "FLASH", "0"
    RefreshFullUpdate,   // F5
    ResetFlowTotal,
    SyncClock,
    DialogOK,
    DialogApply,
    DialogCancel,
    DialogRefresh,
    EnterAdvancedModeAutorun,
    EnterAdvancedMode,
    ExitAdvancedMode,
    AutorunGoToArchivePage,
    ConfigWizard,
    ProgramOptions,
    LoadConfigFile,
    SaveConfigFile,
    SyncTime,
    ReturnToWelcome,
    WatchdogReturnToWelcome, // "OPTIONS", after flushing the queue
    CloseBaudSession,
    PollAnalogLive,
    PollPulseLive,
    GenerateSampleData,
};

struct TRv5RequestRow
{
    TRv5Request Id;
    const char* Source;    // empty: the caller names it ("FLASH" or "MAIN")
    const char* Operation; // empty: the caller names it (a page code, "OK", ...)
    int PromptOnError;
    bool NeedsSession;
    TPlacement How;
    TFirst First;
    int Argument;
};

const TRv5RequestRow& RequestRow(TRv5Request Id);
// Every row, in the order of the enumeration.
int RequestRowCount();
const TRv5RequestRow& RequestRowAt(int Index);

// The text of a device text variable as the view reads it: at most Length characters, ending
// at the first $FF byte (U+00FF as the device's texts decode) or NUL.
QString ReadTextVariable(const QString& DataStrValue, int Length);
// The well name as a caption may show it: control characters dropped, blanks trimmed.
QString PrintableWellName(const QString& WellName);
// The application caption: "<title> - <well name>", or "<title> - <No Well Name>".
QString WellNameCaption(const QString& AppTitle, const QString& WellName);
// The instrument layer's view caption: "<product> at address <n>" once the device is loaded,
// else "<product> - < no connection >".
QString InstrumentCaption(const QString& ProductName, bool DeviceLoaded, int SlaveAddress);
// A start action of the after-load sequence; anything outside 0 to 3 acts as 0.
int NormalizedStartPage(qintptr StartPage);
