#pragma once
// COM numbers stay the user's words (1..99); this map gives each a device path. Entries
// "COM<n>=<path>" of the settings section [COM Ports] come first and are honoured even for
// devices the system does not list (a pseudo-terminal); /dev/ttyS<k> is COM<k+1>; any other
// port the system lists gets the lowest free number when it is first seen, written to
// [COM Ports] under its stable /dev/serial/by-id name where it has one, so that it keeps it.
#include <QString>
#include <functional>
#include <vector>

// A port's kind, told from its kernel driver.
enum class TComPortKind { pkBuiltIn, pkUsb, pkOther };

// A port as the system lists it.
struct TSystemPort
{
    QString Path;      // /dev/ttyUSB0
    QString Driver;    // kernel driver: ftdi_sio, serial8250, ...
    QString Subsystem; // bus of the device: usb-serial, usb, platform, pnp, ...
    QString ByIdPath;  // /dev/serial/by-id/... when there is one
};

struct TComPortEntry
{
    int Number = 0;
    QString Path; // as the map holds it (a by-id name for USB ports)
    TComPortKind Kind = TComPortKind::pkOther;
    bool Listed = false; // the system lists it now
};

class TComPortMap
{
  public:
    using TPortLister = std::function<std::vector<TSystemPort>()>;
    static constexpr int MaxComNumber = 99;
    inline static const QString Section = QStringLiteral("COM Ports");

    // iniFileName: the settings file holding [COM Ports] (empty: none, nothing is remembered).
    explicit TComPortMap(QString iniFileName, TPortLister lister = SystemPorts);

    // The device path of COM number n; empty when n is outside 1..99.
    QString DevicePath(int number);
    // The COM number of a device path (0 when it has none).
    int ComNumber(const QString& path);
    // Every numbered port, ascending; listed ports seen for the first time are numbered now.
    std::vector<TComPortEntry> Ports();

    static std::vector<TSystemPort> SystemPorts();
    static TComPortKind KindOf(const TSystemPort& port);
    // "USB Serial Port", "Communications Port" or "Serial Port".
    static QString KindText(TComPortKind kind);

  private:
    struct TAssigned
    {
        int Number;
        QString Path;
    };
    std::vector<TAssigned> configured() const;
    QString FIniFileName;
    TPortLister FLister;
};
