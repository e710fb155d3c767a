/*
 * Builds the tracing destination from the debug switches, registers the resource bundle, and
 * supplies the two register-map data files. An rvdesk_N.dat beside the program is used in place;
 * otherwise the embedded resource is copied into a temporary file inside a private temporary
 * folder. LoadDataFiles fills the global paths and flags that CleanupDataFiles later reads, and
 * CleanupDataFiles deletes only the extracted copies. RemoveTempFolder drops the folder itself.
 */
#include "pd_startup.h"

#include "Exceptions.h"
#include "Trace.h"
#include "app_info.h"
#include "header.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>

namespace {
// The folder is created lazily by TempFolder and lives until RemoveTempFolder resets it; by
// default QTemporaryDir deletes its folder when destroyed.
std::unique_ptr<QTemporaryDir>& tempDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

QString CodeSiteDestination(const TAppInfo& info)
{
    QString dest;
    // A comma goes only between items, so the viewer switch alone gives "Viewer", and the viewer
    // and file switches together give "Viewer,File[...]".
    auto append = [&dest](const QString& item) {
        if (!dest.isEmpty())
            dest += u',';
        dest += item;
    };
    if (info.HasDebugKey(kSwitchCodeSiteViewer))
        dest = QStringLiteral("Viewer");
    if (info.HasDebugKey(kSwitchCodeSiteToFile)) {
        QString logDir = info.LogDir;
        // One trailing slash is dropped so the path does not double it: a LogDir of "C:/Logs/"
        // gives "C:/Logs/codesite.csl".
        if (logDir.endsWith(u'/'))
            logDir.chop(1);
        append(QStringLiteral("File[Path=%1/codesite.csl;MaxSize=5120;MaxParts=10]").arg(logDir));
    }
    if (info.HasDebugKey(kSwitchCodeSiteToRemote)) {
        // The remote destination comes from the switch list itself; with no switch beginning
        // "TCP", the remote switch adds nothing.
        const QString tcp = info.DebugKeyStartingWith(QStringLiteral("TCP"));
        if (!tcp.isEmpty())
            append(tcp);
    }
    return dest;
}

void InitCodeSite(const QString& Caller)
{
    const QString dest = AppInfo ? CodeSiteDestination(*AppInfo) : QString();
    if (dest.isEmpty()) {
        Trace::Disable();
        return;
    }
    Trace::SetDestination(dest);
    static int identity = 0;
    // The id is the low 32 bits of this static's address, written as eight upper-case hex digits:
    // an address of 0x1234abc gives 01234ABC.
    const QString id = QStringLiteral("%1")
                           .arg(quintptr(&identity) & 0xFFFFFFFFu, 8, 16, QLatin1Char('0'))
                           .toUpper();
    Trace::Send(QStringLiteral("Codesite [$%1] initialized in %2: %3").arg(id, Caller, dest));
}

QString ResourceBundlePath(const TAppInfo& info)
{
    return info.AppDir + QStringLiteral("rvdeskr.rcc");
}

bool LoadResourceBundle(const QString& rccPath)
{
    // A missing file returns false before registerResource is called.
    return QFileInfo::exists(rccPath) && QResource::registerResource(rccPath);
}

void UnloadResourceBundle(const QString& rccPath)
{
    QResource::unregisterResource(rccPath);
}

QString TempFolder()
{
    auto& dir = tempDir();
    // A folder that could not be created is tried again on the next call.
    if (!dir || !dir->isValid())
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/rvdesk-XXXXXX"));
    // If creation still fails, the current directory is used, so callers always get a path ending
    // in '/'.
    return dir->isValid() ? dir->path() + u'/' : QDir::currentPath() + u'/';
}

void RemoveTempFolder()
{
    tempDir().reset();
}

namespace {

// The file beside the program wins. Otherwise the resource is copied to a temporary file that is
// not auto-removed, so it outlives this function until CleanupDataFiles deletes it.
void loadOne(int n, QString& path, bool& embedded)
{
    const QString external = AppInfo->AppDir + QStringLiteral("rvdesk_%1.dat").arg(n);
    if (QFileInfo::exists(external)) {
        Trace::Send(QStringLiteral("External DAT_%1 file found").arg(n));
        path = external;
        embedded = false;
        return;
    }
    Trace::Send(QStringLiteral("Extracting DAT_%1 file").arg(n));
    QFile resource(QStringLiteral(":/RT_RCDATA/DATFILE_%1").arg(n));
    if (!resource.open(QIODevice::ReadOnly))
        throw EInOutError(
            QStringLiteral("Resource DATFILE_%1 not found in the resource bundle").arg(n));
    QTemporaryFile temp(TempFolder() + QStringLiteral("_DFXXXXXX.tmp"));
    temp.setAutoRemove(false);
    if (!temp.open())
        throw EInOutError(QStringLiteral("%1: %2").arg(temp.fileTemplate(), temp.errorString()));
    Trace::Send(temp.fileName());
    const QByteArray data = resource.readAll();
    // A short write or a failed flush removes the partial file before throwing, so no truncated
    // copy is left behind.
    if (temp.write(data) != data.size() || !temp.flush()) {
        const QString why = temp.errorString();
        temp.remove();
        throw EInOutError(QStringLiteral("%1: %2").arg(temp.fileName(), why));
    }
    path = temp.fileName();
    embedded = true;
}

} // namespace

void LoadDataFiles()
{
    TRACE_METHOD("LoadResources");
    Trace::Send(QStringLiteral("%1 %2").arg(
        AppTitle, QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"))));
    loadOne(0, DatFile0Path, DatFile0Embedded);
    loadOne(1, DatFile1Path, DatFile1Embedded);
}

void CleanupDataFiles()
{
    // Copies are told apart by name: any path not named rvdesk_0.dat is an extracted temporary
    // file. An empty path means nothing was loaded.
    if (!DatFile0Path.isEmpty() &&
        QFileInfo(DatFile0Path).fileName() != QStringLiteral("rvdesk_0.dat"))
        QFile::remove(DatFile0Path);
    if (!DatFile1Path.isEmpty() &&
        QFileInfo(DatFile1Path).fileName() != QStringLiteral("rvdesk_1.dat"))
        QFile::remove(DatFile1Path);
}
