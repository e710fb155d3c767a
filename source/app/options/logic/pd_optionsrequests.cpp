/*
 * Runs the options dialog's device work, a baud-rate test and an EEPROM erase, as requests on a
 * queue named "OPTIONS" that exists only for one run of the dialog. BeginRun creates the queue and
 * returns a TRun whose destructor frees it. The button handlers play a click, ask for confirmation
 * where needed, and queue a request; queue wraps the request id in a callback that dispatches to
 * the matching Queued_ method. The erase queues its watchdog before erasing, and ClearEEPROMDone
 * tells the watchdog whether the erase reached its end; results go back to the dialog through
 * IProgramOptionsHost.
 */
#include "pd_optionsrequests.h"

#include "Exceptions.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "header.h"
#include "pd_baudsearch.h"
#include "pd_dailylog.h"
#include "pd_middletier.h"
#include "pd_modbus.h"
#include "pd_suimsg.h"
#include "pd_wellfolder.h"

namespace {

const QString kOptions = QStringLiteral("OPTIONS");

// Order follows TOptionsRequest.
constexpr TRequestRow<TOptionsRequest> kRequests[] = {
    {TOptionsRequest::TestBaudRates, "OPTIONS", "TESTBAUDRATES", 1, false},
    {TOptionsRequest::ClearEEPROM, "OPTIONS", "CLEAREEPROM", 1, true},
    // Runs right after the erase, also when the erase fails and the queue is flushed (watchdogs
    // survive a flush).
    {TOptionsRequest::ClearEEPROMWatchdog, "OPTIONS", "CLEAREEPROMWATCHDOG", 1, false,
     TPlacement::Front},
};

// OptionsRequestRow indexes the table by the enumeration's value, so the rows must stay in
// enumeration order.
static_assert(RowsInEnumOrder(kRequests), "the request table follows the enumeration");

} // namespace

const TRequestRow<TOptionsRequest>& OptionsRequestRow(TOptionsRequest id)
{
    return kRequests[int(id)];
}

TOptionsRequests::TOptionsRequests(IProgramOptionsHost& host, QObject* owner,
                                   TWaitBox2aDialog* waitBox, std::function<void()> closeSession)
    : FHost(host), FOwner(owner), FWaitBox(waitBox), FCloseSession(std::move(closeSession))
{
    // The erase is the connected device's middle tier's; without a device there is nothing to
    // clear, and the watchdog reports that the operation did not complete.
    ClearEEPROMOperation = [] {
        if (!MiddleTier)
            throw Exception(QStringLiteral("No device is connected"));
        MiddleTier->ClearEEPROM();
    };
}

TOptionsRequests::~TOptionsRequests() = default;

TOptionsRequests::TRun TOptionsRequests::BeginRun()
{
    // Each run gets a fresh queue, replacing any earlier one; with SessionsSuspended false, the
    // queue keeps the device's baud session while its requests run.
    FQueue = std::make_unique<TdmAccessQueue>();
    FQueue->QueueName = kOptions;
    FQueue->SessionsSuspended = false;
    return TRun(*this);
}

void TOptionsRequests::queue(TOptionsRequest id)
{
    // A no-op outside a run, or once the owning dialog is gone (the QPointer is then null).
    if (!FQueue || !FOwner)
        return;
    // The queue goes before this object does (it lives only while the dialog runs).
    const auto callback = [this, id](QObject*, TQueueArgument&) {
        switch (id) {
        case TOptionsRequest::TestBaudRates:
            return Queued_TestBaudRates();
        case TOptionsRequest::ClearEEPROM:
            return Queued_ClearEEPROM();
        case TOptionsRequest::ClearEEPROMWatchdog:
            return Queued_ClearEEPROMWatchdog();
        }
    };
    SubmitRequestRow(*FQueue, FOwner.data(), OptionsRequestRow(id), callback);
}

void TOptionsRequests::TestNow()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    queue(TOptionsRequest::TestBaudRates);
}

void TOptionsRequests::CloseBaudSession()
{
    if (FCloseSession)
        FCloseSession();
}

int TOptionsRequests::NegotiateBestBaudRate()
{
    // Without a master or wait box there is nothing to search with, so this counts as a failure.
    if (!Modbus || !FWaitBox)
        return kBaudSearchFailed;
    const TBaudSearchOptions options{QStringLiteral("NegotiateBestBaudRate"), true, true};
    return SearchBestBaudRate(*Modbus, *FWaitBox, CurrentBaudSearchLink(*Modbus), options);
}

void TOptionsRequests::Queued_TestBaudRates()
{
    const int n = NegotiateBestBaudRate();
    if (FQueue)
        FQueue->AgeLastAccess();
    // Cancel and failure each end with a message; NegotiatedBaud and the host are left unchanged.
    if (n == kBaudSearchCancelled) {
        MsgInformation(QStringLiteral("Baud rate negotiation cancelled."));
        return;
    }
    if (n == kBaudSearchFailed) {
        MsgError(
            QStringLiteral("Baud rate negotiation failed. Please check connection and try again."));
        return;
    }
    // Stored and announced before the question, so the shown texts carry the new rate whether the
    // user answers Yes or No.
    NegotiatedBaud = n;
    FHost.NegotiatedBaudChanged();
    const bool use = MsgConfirm(
        QStringLiteral(
            "The current device connection will support a baud rate of %1 baud. The program can "
            "use this auto-negotiated baud rate for the device communications link, independently "
            "of the baud rate set in the instrument.\r\r(Note: If the auto-negotiated baud rate is "
            "used, the device will resume communications at the baud rate set in the device within "
            "10 seconds of being disconnected from the program.)\r\r\rDo you wish to use the "
            "auto-negotiated baud rate now?\r\rClick Yes to use the auto-negotiated %1 baud "
            "rate\rClick No to use the device configured %2 baud rate")
            .arg(n)
            .arg(DeviceBaud));
    FHost.UseBaudSession(use);
}

void TOptionsRequests::ClearEEPROM()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    // Nothing is queued if the user declines.
    if (!MsgConfirm(QStringLiteral(
            "This function will clear all configuration, flow, and archive data. This may take "
            "several minutes to run. When this operation completes, the program will return to the "
            "Welcome screen.\r\rNOTE: Do NOT press any buttons on the faceplate of the device "
            "during this operation!\r\rProceed?")))
        return;
    queue(TOptionsRequest::ClearEEPROM);
}

void TOptionsRequests::Queued_ClearEEPROM()
{
    // The watchdog is queued before the erase and Done is set only after it returns, so an erase
    // that throws leaves Done false and the watchdog shows the error.
    ClearEEPROMDone = false;
    queue(TOptionsRequest::ClearEEPROMWatchdog);
    if (!ClearEEPROMOperation)
        return; // the watchdog reports it
    ClearEEPROMOperation();
    ClearEEPROMDone = true;
    if (FQueue)
        FQueue->AgeLastAccess();
    if (AccessQueue)
        AccessQueue->AgeLastAccess();
    LogLinkSettings();
    // The erased device has no stored well name, so the main caption shows "<No Well Name>".
    WellName = WellNameOrDefault({});
    FHost.PostMainCaption(AppTitle + QStringLiteral(" - <No Well Name>"));
    FHost.EEPROMCleared();
}

void TOptionsRequests::Queued_ClearEEPROMWatchdog()
{
    if (!ClearEEPROMDone)
        MsgError(QStringLiteral(
            "The Clear EEPROM operation did not complete successfully. Please try again, and "
            "contact technical support if this condition persists."));
}

void TOptionsRequests::LogLinkSettings()
{
    // Logs the slave address and device baud rate in effect after the erase.
    DiskLogFmt(QStringLiteral("Slave Addr: %d, Baud: %d"), ConnectedSlaveAddress, DeviceBaud);
}
