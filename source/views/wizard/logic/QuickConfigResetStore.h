#pragma once
// The devices the wizard reset and that no Apply has configured since, kept across program runs
// in one small file beside the configuration backups, so that a run after a restart still names
// the backup from before the first reset. The file ("ResetDevices.txt", UTF-8) holds one line per
// device: its serial number, a tab, and the full path of the backup made before the wizard first
// reset it. It is written whole after every change and removed when no device is left. A file
// that cannot be read or written costs only this memory (traced); nothing here raises, so the
// wizard's Apply runs as it would for a device it never reset.
#include <QString>

#include <map>
#include <optional>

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
    std::optional<QString> Backup(const QString& serialNo);
    // The device was reset; a device already remembered keeps its first backup.
    void Remember(const QString& serialNo, const QString& backupFile);
    void Forget(const QString& serialNo);

  private:
    void load();
    void save();

    QString FFileName;
    bool FLoaded = false;
    std::map<QString, QString> FDevices;
};

// "ResetDevices.txt" in the given folder (the backups' folder, ending with a separator).
QString QuickConfigResetStoreFile(const QString& backupFolder);
