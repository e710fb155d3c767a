#include "pd_rv5requests.h"

#include "Exceptions.h"

#include <iterator>

namespace {

using H = TPlacement;
using F = TFirst;
using R = TRv5Request;

// Order follows TRv5Request.
constexpr TRv5RequestRow kRequests[] = {
    {R::ReadAfterLoadViewWatchdog, "MAIN", "READAFTERLOADVIEWWATCHDOG", 1, false, H::Front,
     F::Nothing, 0},
    {R::RefreshAppCaptionAfterLoad, "MAIN", "REFRESHAPPCAPTION", 1, true, H::Now, F::Nothing, 0},
    {R::RefreshAppCaptionLater, "MAIN", "REFRESHAPPCAPTION", 0, true, H::Append, F::Nothing, 1},
    {R::LaunchDialogFromMovie, "FLASH", "", 1, true, H::Append, F::SafeAbort, 0},
    {R::LaunchFlowArchive, "MAIN", "FA", 1, true, H::Append, F::Nothing, 4},
    {R::ShowHourlyLogs, "FLASH", "HA", 1, false, H::Append, F::Nothing, 0},
    {R::MovieRealTimeUpdate, "FLASH", "REALTIMEUPDATE", 1, true, H::Append, F::Nothing, 1},
    {R::MovieFullUpdate, "FLASH", "FULLUPDATE", 0, true, H::Append, F::Nothing, 1},
    {R::MovieTimerUpdate, "FLASH", "0", 0, true, H::Append, F::Nothing, 0},
    {R::RefreshFullUpdate, "MAIN", "FULLUPDATE", 1, true, H::Append, F::SafeAbort, 1},
    {R::ResetFlowTotal, "FLASH", "RESETFLOWTOTAL", 1, true, H::Append, F::Nothing, 0},
    {R::SyncClock, "FLASH", "SYNCCLOCK", 1, true, H::Append, F::Nothing, 0},
    {R::DialogOK, "", "OK", 1, true, H::Append, F::SafeAbort, 0},
    {R::DialogApply, "", "APPLY", 1, true, H::Append, F::SafeAbort, 0},
    {R::DialogCancel, "", "CANCEL", 1, false, H::Append, F::ImmediateAbort, 0},
    {R::DialogRefresh, "", "REFRESH", 1, true, H::Append, F::SafeAbort, 0},
    {R::EnterAdvancedModeAutorun, "AUTORUN", "ADVANCEDMODE", 1, false, H::Append, F::SafeAbort, 0},
    {R::EnterAdvancedMode, "MAIN", "ADVANCEDMODE", 1, false, H::Append, F::SafeAbort, 0},
    {R::ExitAdvancedMode, "MAIN", "EXITADVANCEDMODE", 1, false, H::Append, F::Nothing, 0},
    {R::AutorunGoToArchivePage, "AUTORUN", "AUTORUNGOTOARCHIVEPAGE", 1, false, H::Append,
     F::SafeAbort, 0},
    {R::ConfigWizard, "MAIN", "CONFIGWIZARD", 1, false, H::Append, F::SafeAbort, 0},
    {R::ProgramOptions, "MAIN", "PROGRAMOPTIONS", 1, false, H::Append, F::SafeAbort, 0},
    {R::LoadConfigFile, "MAIN", "LOADCONFIGFILE", 1, true, H::Append, F::SafeAbort, 0},
    {R::SaveConfigFile, "MAIN", "SAVECONFIGFILE", 1, true, H::Append, F::SafeAbort, 0},
    {R::SyncTime, "MAIN", "SYNCTIME", 1, true, H::Append, F::Nothing, 0},
    {R::ReturnToWelcome, "MAIN", "RETURNTOWELCOME", 1, false, H::Append, F::SafeAbort, 0},
    {R::WatchdogReturnToWelcome, "OPTIONS", "RETURNTOWELCOME", 1, false, H::Append, F::Flush, 0},
    {R::CloseBaudSession, "MAIN", "CLOSEBAUDSESSION", 0, false, H::Now, F::Nothing, 0},
    {R::PollAnalogLive, "MAIN", "POLLANALOGLIVE", 1, true, H::Append, F::Nothing, 0},
    {R::PollPulseLive, "MAIN", "POLLPULSELIVE", 1, true, H::Append, F::Nothing, 0},
    {R::GenerateSampleData, "MAIN", "GENERATESAMPLEDATA", 1, true, H::Append, F::Nothing, 0},
};

static_assert(RowsInEnumOrder(kRequests), "the request table follows the enumeration");

} // namespace

const TRv5RequestRow& RequestRow(TRv5Request Id)
{
    return kRequests[int(Id)];
}

int RequestRowCount()
{
    return int(std::size(kRequests));
}

const TRv5RequestRow& RequestRowAt(int Index)
{
    if (Index < 0 || Index >= RequestRowCount())
        throw ERangeError(QStringLiteral("Request index out of range"));
    return kRequests[Index];
}

QString ReadTextVariable(const QString& DataStrValue, int Length)
{
    QString text;
    for (int i = 0; i < DataStrValue.size() && i < Length && i < 65; ++i) {
        const QChar c = DataStrValue[i];
        if (c == QChar(0xFF) || c == QChar(0))
            break;
        text += c;
    }
    return text;
}

QString PrintableWellName(const QString& WellName)
{
    QString text;
    for (QChar c : WellName)
        if (c.isPrint())
            text += c;
    return text.trimmed();
}

QString WellNameCaption(const QString& AppTitle, const QString& WellName)
{
    const QString name = PrintableWellName(WellName);
    return AppTitle +
           (name.isEmpty() ? QStringLiteral(" - <No Well Name>") : QStringLiteral(" - ") + name);
}

QString InstrumentCaption(const QString& ProductName, bool DeviceLoaded, int SlaveAddress)
{
    return DeviceLoaded
               ? ProductName + QStringLiteral(" at address ") + QString::number(SlaveAddress)
               : ProductName + QStringLiteral(" - < no connection >");
}

int NormalizedStartPage(qintptr StartPage)
{
    return StartPage >= 0 && StartPage <= 3 ? int(StartPage) : 0;
}
