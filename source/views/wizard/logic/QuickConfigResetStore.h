#pragma once
// The devices the wizard reset and that no Apply has configured since, kept across program runs
// in one small file beside the configuration backups, so that a run after a restart still names
// the backup from before the first reset. The file ("ResetDevices.txt", UTF-8) holds one line per
// device: its serial number, a tab, and the full path of the backup made before the wizard first
// reset it. It is written whole after every change and removed when no device is left. A file
// that cannot be read or written costs only this memory (traced); nothing here raises, so the
// wizard's Apply runs as it would for a device it never reset.
//
// A serial number of 0 or all ones is what any device without one reads, so it names no device
// across program runs: such a device is kept only while the program runs, and only under its
// serial number together with the port and slave address the program reached it at, so that
// another unit without a serial number is never taken for it. When a failed Apply may have moved
// it to another slave address, it is kept under that one as well, so that the run that follows
// it there still finds it.
#include <QString>

#include <map>
#include <optional>
#include <tuple>

// A device as the wizard met it: its serial number, and the port and slave address the program
// reached it at (which matter only for a serial number that names no device).
struct TQuickConfigUnit
{
    QString SerialNo;
    int ComPort = 0;
    int SlaveAddress = 0;
};

class TQuickConfigResetStore
{
  public:
    // The file is read on first use.
    explicit TQuickConfigResetStore(QString fileName);
    const QString& FileName() const { return FFileName; }

    // A serial number that names one device: a number other than 0 and all ones (what a device
    // without one reads).
    static bool Rememberable(const QString& serialNo);

    // The backup from before the device's first reset, while it is remembered.
    std::optional<QString> Backup(const TQuickConfigUnit& unit);
    // The device was reset; a device already remembered keeps its first backup. A unit without
    // a serial number of its own may be remembered under several slave addresses with one
    // backup: those of the places a failed Apply may have left it at.
    void Remember(const TQuickConfigUnit& unit, const QString& backupFile);
    // The device holds a configuration again; a unit without a serial number of its own is
    // forgotten under every address it was remembered under with that backup.
    void Forget(const TQuickConfigUnit& unit);

  private:
    void load();
    void save();

    QString FFileName;
    bool FLoaded = false;
    // By serial number: the file's devices.
    std::map<QString, QString> FDevices;
    // By serial number, port and slave address: the devices without a serial number of their
    // own, for this program run only.
    std::map<std::tuple<QString, int, int>, QString> FUnnamed;
};

// "ResetDevices.txt" in the given folder (the backups' folder, ending with a separator).
QString QuickConfigResetStoreFile(const QString& backupFolder);
