/*
 * Moves pending link settings into the settings the program talks on. TPendingLink holds the three
 * pending values: Record sets them from a page write, Clear or Drop empties them, and TakeOver
 * hands them to TakeOverLinkSettings. That function copies each present value into the link and
 * resets it, so a second take-over finds nothing. TakeOverPendingLink applies the result to the
 * program-wide link variables and the tier, then writes it to the daily log.
 */
#include "pd_pendinglink.h"

#include "Trace.h"
#include "header.h"
#include "pd_dailylog.h"
#include "pd_middletier.h"

#include <utility>

TLinkSettings TakeOverLinkSettings(TLinkSettings Link, int& NewSlaveAddress, int& NewBaudRate,
                                   int& NewPowerMode, std::vector<QString>* Names)
{
    auto took = [Names](const char* name) {
        if (Names)
            Names->push_back(QString::fromLatin1(name));
    };
    if (NewSlaveAddress > 0) {
        took("FNewSlaveAddress");
        Link.SlaveAddress = std::exchange(NewSlaveAddress, 0);
    }
    if (NewBaudRate > 0) {
        took("FNewBaudRate");
        Link.DeviceBaud = std::exchange(NewBaudRate, 0);
        // The session rate only rises: a pending 19200 over a negotiated 9600 makes both 19200,
        // while a pending 9600 under 38400 leaves 38400.
        if (Link.NegotiatedBaud < Link.DeviceBaud)
            Link.NegotiatedBaud = Link.DeviceBaud;
    }
    if (NewPowerMode >= 0) {
        took("FNewPowerMode");
        Link.PowerMode = std::exchange(NewPowerMode, -1);
    }
    return Link;
}

QString LinkSettingsLogLine(const TLinkSettings& Link)
{
    return QStringLiteral("Slave Addr: %1, Baud: %2, Power: %3")
        .arg(Link.SlaveAddress)
        .arg(Link.DeviceBaud)
        .arg(Link.PowerMode);
}

void TPendingLink::Record(int SlaveAddress, int BaudRate, int PowerMode)
{
    // A -1 argument leaves that pending value as it was. A recorded 0 address or baud rate is
    // kept, but the take-over only takes values above 0.
    if (SlaveAddress >= 0)
        FNewSlaveAddress = SlaveAddress;
    if (BaudRate >= 0)
        FNewBaudRate = BaudRate;
    if (PowerMode >= 0)
        FNewPowerMode = PowerMode;
}

void TPendingLink::Clear()
{
    FNewSlaveAddress = FNewBaudRate = FNewPowerMode = -1;
}

void TPendingLink::Drop()
{
    FNewSlaveAddress = 0;
    FNewBaudRate = 0;
    FNewPowerMode = -1;
}

TLinkSettings TPendingLink::TakeOver(const TLinkSettings& Link, std::vector<QString>* Names)
{
    return TakeOverLinkSettings(Link, FNewSlaveAddress, FNewBaudRate, FNewPowerMode, Names);
}

TLinkSettings TakeOverPendingLink(TPendingLink& Pending, TMiddleTier* Tier)
{
    std::vector<QString> names;
    const TLinkSettings link =
        Pending.TakeOver({ConnectedSlaveAddress, DeviceBaud, NegotiatedBaud, PowerMode}, &names);
    for (const QString& n : names)
        Trace::Send(n);
    ConnectedSlaveAddress = link.SlaveAddress;
    if (Tier)
        Tier->FSlaveAddress = link.SlaveAddress;
    DeviceBaud = link.DeviceBaud;
    NegotiatedBaud = link.NegotiatedBaud;
    PowerMode = link.PowerMode;
    DiskLog(LinkSettingsLogLine(link));
    return link;
}
