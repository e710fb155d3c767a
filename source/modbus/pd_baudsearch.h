#pragma once
// The search for the fastest baud rate that the connected device sustains while it keeps its own
// configured rate: from 115200 baud down, each rate is tested, a baud session is opened at it,
// three reads of 100 registers must pass, and the session is closed again. The welcome screen
// runs it on every connect when auto-negotiation is on, the program options on "Test Now"; they
// differ only in the options below.
#include <QString>

class TpdModbus;
class TWaitBox2aDialog;

// The connected device and the link's time-out rules.
struct TBaudSearchLink
{
    int Node = 0;            // the device's slave address
    int CommandRegister = 0; // where the command words go
    int DeviceBaud = 9600;   // the device's own rate: requests leave at it
    int BusDelay = 0;        // ms
    int PowerMode = 0;
    bool OptimalTimeout = true;
    int FixedTimeout = 5000; // ms
    int TimeoutExtend = 0;   // %
    int Retries = 0;         // the configured retry count
};
// The connected device as the shared declarations hold it, with the master's retry count.
TBaudSearchLink CurrentBaudSearchLink(const TpdModbus& master);

struct TBaudSearchOptions
{
    // Names the marker lines of the dispatch log: "+++ <Name> +++", "+++ End <Name> +++".
    QString Name = QStringLiteral("AutoNegotiateBestBaudRate");
    // The wait box offers Cancel (its cancel flag is polled either way).
    bool ShowCancel = false;
    // Ends any baud session on the line first (broadcast at every rate) and then says
    // "Negotiating best baud rate".
    bool CloseSessionsFirst = false;
};

constexpr int kBaudSearchFailed = -1;    // no rate passed
constexpr int kBaudSearchCancelled = -2; // the wait box's Cancel was pressed

// The fastest rate that passed, or kBaudSearchFailed / kBaudSearchCancelled. Shows its progress
// in wait (title "Auto-Negotiate Baud Rate") and hides it at the end. A Modbus failure at one
// rate fails that rate only; an abort and any other exception end the search and propagate.
int SearchBestBaudRate(TpdModbus& master, TWaitBox2aDialog& wait, const TBaudSearchLink& link,
                       const TBaudSearchOptions& options);
