#pragma once
// The program's one settings object: its three folders, the settings file, the diagnostic
// switches of "debug.key" and typed reads and writes by (section, key, default).
#include "IniFile.h"
#include "pd_settings.h"

#include <QString>
#include <QStringList>
#include <memory>

// Where the main window was and how ([Position]).
struct TWindowPosition
{
    int Top = 0;
    int Left = 0;
    int Width = 1024;
    int Height = 768;
    int State = 0; // 0 normal, 1 minimized, 2 maximized
};

class TAppInfo
{
  public:
    // programFile: the program's full path (its folder is AppDir, its base name names the
    // settings file). homeDir: where the data folder lives (the user's home when empty).
    // Raises EOSError naming the folder and the system's reason when a folder cannot be made.
    explicit TAppInfo(const QString& programFile, const QString& homeDir = {});
    // Writes [Application] AppDir.
    ~TAppInfo();
    TAppInfo(const TAppInfo&) = delete;
    TAppInfo& operator=(const TAppInfo&) = delete;

    QString AppDir;  // with a trailing "/"
    QString LogDir;  // AppDir + "logs/"
    QString DataDir; // home + "/Ostra log data/RV-500/"
    bool DebugMode = false;
    QStringList DebugKeys;

    bool ReadBool(const QString& section, const QString& ident, bool def) const;
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    double ReadFloat(const QString& section, const QString& ident, double def) const;
    // Writes reach the file at once; a failure is traced and reported by the result.
    bool WriteBool(const QString& section, const QString& ident, bool value);
    bool WriteInteger(const QString& section, const QString& ident, int value);
    bool WriteString(const QString& section, const QString& ident, const QString& value);
    bool WriteFloat(const QString& section, const QString& ident, double value);
    // Through the one declaration of a setting (pd_settings.h).
    template <typename T> T Read(const TSetting<T>& setting) const
    {
        return SettingRead(FIniFile, setting);
    }
    template <typename T> T ReadOr(const TSetting<T>& setting, const T& def) const
    {
        return SettingReadOr(FIniFile, setting, def);
    }
    int ReadWithin(const TSetting<int>& setting, TSettingRange range) const
    {
        return SettingReadWithin(FIniFile, setting, range);
    }
    template <typename T, typename V> bool Write(const TSetting<T>& setting, const V& value)
    {
        return Reported(SettingWrite(FIniFile, setting, value));
    }

    QString IniFileName() const;
    QString ConfigFileName() const; // the grid-layout file: the settings file with ".CFG"
    TIniFile& IniFile() { return FIniFile; }
    bool HasDebugKey(const QString& aSwitch) const;
    // The first line of "debug.key" that begins with prefix (without regard to case).
    QString DebugKeyStartingWith(const QString& prefix) const;

    TWindowPosition ReadPosition() const;
    void WritePosition(const TWindowPosition& position);

    // Creates folder and its parents; raises EOSError naming the folder and the system's reason.
    static void ForceFolder(const QString& folder);

    // The advanced-access data log: a name without a folder lies in the data folder's
    // "Auto-Logging Files", never in whatever the working folder happens to be.
    QString DataLogFileName(const QString& name) const;
    QString DefaultDataLogFileName() const { return DataLogFileName(QStringLiteral("data.log")); }

  private:
    bool Reported(bool written) const;
    TIniFile FIniFile;
};

// The one settings object; set while it exists.
extern TAppInfo* AppInfo;

// Diagnostic switches.
inline const QString kSwitchCodeSiteViewer = QStringLiteral("-CODESITEVIEWER");
inline const QString kSwitchCodeSiteToFile = QStringLiteral("-CODESITETOFILE");
inline const QString kSwitchCodeSiteToRemote = QStringLiteral("-CODESITETOREMOTE");
inline const QString kSwitchDispatchLogging = QStringLiteral("-DISPATCHLOGGING");
inline const QString kSwitchMakeErrorTimeout = QStringLiteral("-MAKEERRORTIMEOUT");
inline const QString kSwitchAllowMultipleInstances = QStringLiteral("-ALLOWMULTIPLEINSTANCES");
