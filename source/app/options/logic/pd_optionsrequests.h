#pragma once
// The options dialog's device work: the test of the fastest baud rate the connected device
// sustains and the clearing of its EEPROM, as requests of the dialog's private access queue
// "OPTIONS". The queue lives only while the dialog runs and keeps the device's baud session
// while its requests run. The requests reach the device through the master's baud search and the
// middle tier; the dialog implements IProgramOptionsHost for what they change on screen.
#include "pd_viewrequests.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class TWaitBox2aDialog;

class IProgramOptionsHost
{
  public:
    virtual ~IProgramOptionsHost() = default;
    // NegotiatedBaud changed: the texts that show it follow.
    virtual void NegotiatedBaudChanged() = 0;
    // The user's answer whether to use the negotiated rate; it takes effect with OK.
    virtual void UseBaudSession(bool use) = 0;
    // The main window's caption (a posted message).
    virtual void PostMainCaption(const QString& caption) = 0;
    // The erase completed: the dialog closes as with Cancel and sends its caller back to the
    // welcome screen.
    virtual void EEPROMCleared() = 0;
};

enum class TOptionsRequest { TestBaudRates, ClearEEPROM, ClearEEPROMWatchdog };

// Every row's source is "OPTIONS".
const TRequestRow<TOptionsRequest>& OptionsRequestRow(TOptionsRequest id);

class TOptionsRequests
{
  public:
    // owner: the dialog, which the queue calls back; waitBox: the dialog's wait box;
    // closeSession: the session-close broadcast on the program's link (TpdModbus.CloseSessionAuto
    // through the frame's link hooks).
    TOptionsRequests(IProgramOptionsHost& host, QObject* owner, TWaitBox2aDialog* waitBox,
                     std::function<void()> closeSession);
    ~TOptionsRequests();

    // What Clear EEPROM does to the device: the connected device's erase, raising on a failure.
    // "Clear EEPROM" stays disabled while none is set.
    std::function<void()> ClearEEPROMOperation;
    // The Clear EEPROM callback reached its end.
    bool ClearEEPROMDone = false;

    // The queue "OPTIONS" for one run of the dialog, freed when the run ends, whatever happens.
    class TRun
    {
      public:
        explicit TRun(TOptionsRequests& requests) : FRequests(requests) {}
        ~TRun() { FRequests.FQueue.reset(); }
        TRun(const TRun&) = delete;
        TRun& operator=(const TRun&) = delete;

      private:
        TOptionsRequests& FRequests;
    };
    [[nodiscard]] TRun BeginRun();
    // The queue while the dialog runs, else none.
    TdmAccessQueue* Queue() const { return FQueue.get(); }

    // "Test Now": a click, and the test is queued.
    void TestNow();
    // "Clear EEPROM": a click and, once the user confirmed, the erase is queued.
    void ClearEEPROM();

    // After OK, when the session box was unticked while a baud session ran: the device goes back
    // to its own rate. A failure propagates (the settings are written by then).
    void CloseBaudSession();

    // The fastest link baud rate the device sustains, kBaudSearchFailed when none,
    // kBaudSearchCancelled when the wait box's Cancel was pressed.
    int NegotiateBestBaudRate();

    void Queued_TestBaudRates();
    void Queued_ClearEEPROM();
    void Queued_ClearEEPROMWatchdog();
    void LogLinkSettings();

  private:
    void queue(TOptionsRequest id);

    IProgramOptionsHost& FHost;
    QPointer<QObject> FOwner;
    TWaitBox2aDialog* FWaitBox; // the dialog's, which owns this object
    std::function<void()> FCloseSession;
    std::unique_ptr<TdmAccessQueue> FQueue;
};
