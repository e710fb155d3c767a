#pragma once
// The link settings a page write leaves pending until the device view takes them over: the
// communications page stores a new slave address, baud rate or power mode, and once the device
// has them the view talks to it on the new settings.
#include <QString>

#include <functional>
#include <vector>

class TMiddleTier;

struct TLinkSettings
{
    int SlaveAddress = 1;
    int DeviceBaud = 9600;
    int NegotiatedBaud = 9600;
    int PowerMode = 1;
};
// Takes over what a page write left pending (slave address and baud rate when > 0, power mode
// when >= 0) into Link and clears it (0, 0, -1); a new baud rate above the negotiated session
// rate raises the session rate too. Names lists the fields taken over.
TLinkSettings TakeOverLinkSettings(TLinkSettings Link, int& NewSlaveAddress, int& NewBaudRate,
                                   int& NewPowerMode, std::vector<QString>* Names = nullptr);
// The daily-log line of the link settings after a take-over.
QString LinkSettingsLogLine(const TLinkSettings& Link);

// The pending settings themselves (-1: none).
class TPendingLink
{
  public:
    int SlaveAddress() const { return FNewSlaveAddress; }
    int BaudRate() const { return FNewBaudRate; }
    int PowerMode() const { return FNewPowerMode; }
    // What a page stored: each value of 0 or more replaces the pending one.
    void Record(int SlaveAddress, int BaudRate, int PowerMode);
    // None pending, as before any write: a write that failed leaves the device as it was.
    void Clear();
    // None pending, as a take-over leaves them (0, 0, -1): what no later write may take over.
    void Drop();
    // TakeOverLinkSettings on the pending settings.
    TLinkSettings TakeOver(const TLinkSettings& Link, std::vector<QString>* Names = nullptr);

  private:
    int FNewSlaveAddress = -1;
    int FNewBaudRate = -1;
    int FNewPowerMode = -1;
};

// Where a page records the link settings its write leaves for the take-over (-1: that one not),
// and clears them when the write fails. Empty members do nothing.
struct TLinkRecorder
{
    std::function<void(int SlaveAddress, int BaudRate, int PowerMode)> Record;
    std::function<void()> Clear;
};

// The program follows the device to what was pending: TakeOver on the link it talks on
// (ConnectedSlaveAddress, DeviceBaud, NegotiatedBaud, PowerMode, and Tier's slave address when
// there is a tier), each field taken over traced by its name, then the daily-log line.
TLinkSettings TakeOverPendingLink(TPendingLink& Pending, TMiddleTier* Tier);
