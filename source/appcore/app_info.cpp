/*
 * Builds the program's settings object from the program path. The settings file sits beside the
 * program with an ".INI" extension. The constructor derives the three folders, creates the log and
 * data folders, loads the "debug.key" switches, and finally publishes itself as the global
 * AppInfo. Reads pass straight to TIniFile, while every write goes through reportWrite, which
 * traces a failure and returns the result unchanged. The destructor writes AppDir back and clears
 * the global only if it still points at this object.
 */
#include "app_info.h"

#include "Exceptions.h"
#include "Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

// Set by the constructor of the most recently built object and cleared by its destructor.
TAppInfo* AppInfo = nullptr;

namespace {
// Adds the slash only when it is missing: "C:/app" becomes "C:/app/", and "C:/app/" stays as it
// is.
QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}
} // namespace

TAppInfo::TAppInfo(const QString& programFile, const QString& homeDir)
    : FIniFile([&] {
          const QFileInfo fi(programFile);
          // completeBaseName drops only the last suffix, so "/opt/rv/a.b.exe" gives
          // "/opt/rv/a.b.INI".
          return fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".INI");
      }())
{
    const QFileInfo fi(programFile);
    AppDir = withSlash(fi.absolutePath());
    LogDir = AppDir + QStringLiteral("logs/");
    const QString home = homeDir.isEmpty() ? QDir::homePath() : homeDir;
    DataDir = withSlash(QDir::cleanPath(home)) + QStringLiteral("Ostra log data/RV-500/");
    // ForceFolder throws; since AppInfo is assigned last, a failed construction leaves the global
    // untouched.
    ForceFolder(LogDir);
    ForceFolder(DataDir);
    QFile keys(AppDir + QStringLiteral("debug.key"));
    // Debug mode follows from the file's existence alone. If it cannot be opened, DebugKeys stays
    // empty.
    DebugMode = keys.exists();
    if (DebugMode && keys.open(QIODevice::ReadOnly)) {
        QString text = QString::fromUtf8(keys.readAll());
        // Without this, each line would keep a trailing CR and never equal a switch in
        // HasDebugKey.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        DebugKeys = text.split(u'\n');
        // Drops only the empty lines left by trailing newlines. Empty lines in the middle remain.
        while (!DebugKeys.isEmpty() && DebugKeys.back().isEmpty())
            DebugKeys.removeLast();
    }
    AppInfo = this;
}

TAppInfo::~TAppInfo()
{
    Write(Settings::AppDir, AppDir);
    // Another object may have taken the global since, and it must not be cleared for that one.
    if (AppInfo == this)
        AppInfo = nullptr;
}

QString TAppInfo::DataLogFileName(const QString& name) const
{
    const QString trimmed = name.trimmed();
    // A blank or whitespace-only name falls back to "data.log". For example, " x.log " becomes
    // DataDir + "Auto-Logging Files/x.log", while an absolute name is only cleaned.
    const QString file = trimmed.isEmpty() ? QStringLiteral("data.log") : trimmed;
    if (QDir::isAbsolutePath(file))
        return QDir::cleanPath(file);
    return QDir::cleanPath(DataDir + QStringLiteral("Auto-Logging Files/") + file);
}

void TAppInfo::ForceFolder(const QString& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), ec);
    // Success needs both no system error and an actual folder at the path. When only the folder
    // check fails, the reason given is "not a folder".
    if (ec || !QFileInfo(folder).isDir()) {
        const QString reason =
            ec ? QString::fromLocal8Bit(ec.message().c_str()) : QStringLiteral("not a folder");
        throw EOSError(QStringLiteral("Unable to create folder %1: %2").arg(folder, reason));
    }
}

bool TAppInfo::ReadBool(const QString& section, const QString& ident, bool def) const
{
    return FIniFile.ReadBool(section, ident, def);
}

int TAppInfo::ReadInteger(const QString& section, const QString& ident, int def) const
{
    return FIniFile.ReadInteger(section, ident, def);
}

QString TAppInfo::ReadString(const QString& section, const QString& ident, const QString& def) const
{
    return FIniFile.ReadString(section, ident, def);
}

double TAppInfo::ReadFloat(const QString& section, const QString& ident, double def) const
{
    return FIniFile.ReadFloat(section, ident, def);
}

static bool reportWrite(bool ok, const TIniFile& ini)
{
    if (!ok)
        Trace::SendError(QStringLiteral("Settings not written: ") + ini.LastError());
    return ok;
}

bool TAppInfo::Reported(bool written) const
{
    return reportWrite(written, FIniFile);
}

bool TAppInfo::WriteBool(const QString& section, const QString& ident, bool value)
{
    return reportWrite(FIniFile.WriteBool(section, ident, value), FIniFile);
}

bool TAppInfo::WriteInteger(const QString& section, const QString& ident, int value)
{
    return reportWrite(FIniFile.WriteInteger(section, ident, value), FIniFile);
}

bool TAppInfo::WriteString(const QString& section, const QString& ident, const QString& value)
{
    return reportWrite(FIniFile.WriteString(section, ident, value), FIniFile);
}

bool TAppInfo::WriteFloat(const QString& section, const QString& ident, double value)
{
    return reportWrite(FIniFile.WriteFloat(section, ident, value), FIniFile);
}

QString TAppInfo::IniFileName() const
{
    return FIniFile.FileName();
}

QString TAppInfo::ConfigFileName() const
{
    QString name = FIniFile.FileName();
    // Removes the four-character ".INI" that the constructor appended: "RVTool.INI" becomes
    // "RVTool.CFG".
    name.chop(4);
    return name + QStringLiteral(".CFG");
}

bool TAppInfo::HasDebugKey(const QString& aSwitch) const
{
    // The whole line must match, with case ignored, so "-codesiteviewer" matches
    // kSwitchCodeSiteViewer but "-CODESITEVIEWER x" does not.
    for (const QString& line : DebugKeys)
        if (line.compare(aSwitch, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TAppInfo::DebugKeyStartingWith(const QString& prefix) const
{
    for (const QString& line : DebugKeys)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line;
    return {};
}

TWindowPosition TAppInfo::ReadPosition() const
{
    // Each field falls back to the default given in its own setting declaration when the key is
    // absent.
    TWindowPosition p;
    p.Top = Read(Settings::PositionTop);
    p.Left = Read(Settings::PositionLeft);
    p.Width = Read(Settings::PositionWidth);
    p.Height = Read(Settings::PositionHeight);
    p.State = Read(Settings::PositionState);
    return p;
}

void TAppInfo::WritePosition(const TWindowPosition& p)
{
    Write(Settings::PositionTop, p.Top);
    Write(Settings::PositionLeft, p.Left);
    Write(Settings::PositionWidth, p.Width);
    Write(Settings::PositionHeight, p.Height);
    Write(Settings::PositionState, p.State);
}
