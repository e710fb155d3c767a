#include "QuickConfigResetStore.h"

#include "SaveFile.h"
#include "Trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <utility>

TQuickConfigResetStore::TQuickConfigResetStore(QString fileName) : FFileName(std::move(fileName)) {}

bool TQuickConfigResetStore::Rememberable(const QString& serialNo)
{
    bool ok = false;
    const qulonglong n = serialNo.toULongLong(&ok);
    return ok && n != 0 && n < 0xFFFFFFFFull;
}

namespace {
std::tuple<QString, int, int> unnamedKey(const TQuickConfigUnit& unit)
{
    return {unit.SerialNo, unit.ComPort, unit.SlaveAddress};
}
} // namespace

std::optional<QString> TQuickConfigResetStore::Backup(const TQuickConfigUnit& unit)
{
    if (!Rememberable(unit.SerialNo)) {
        const auto it = FUnnamed.find(unnamedKey(unit));
        if (it == FUnnamed.end())
            return std::nullopt;
        return it->second;
    }
    load();
    const auto it = FDevices.find(unit.SerialNo);
    if (it == FDevices.end())
        return std::nullopt;
    return it->second;
}

void TQuickConfigResetStore::Remember(const TQuickConfigUnit& unit, const QString& backupFile)
{
    if (backupFile.isEmpty() || backupFile.contains(u'\n') || backupFile.contains(u'\r'))
        return;
    if (!Rememberable(unit.SerialNo)) {
        // An empty serial number: the device did not tell one.
        if (!unit.SerialNo.isEmpty())
            FUnnamed.emplace(unnamedKey(unit), backupFile);
        return;
    }
    load();
    if (FDevices.emplace(unit.SerialNo, backupFile).second)
        save();
}

void TQuickConfigResetStore::Forget(const TQuickConfigUnit& unit)
{
    if (!Rememberable(unit.SerialNo)) {
        const auto it = FUnnamed.find(unnamedKey(unit));
        if (it == FUnnamed.end())
            return;
        // The unit's other addresses name the same reset: its backup tells them.
        const QString backup = it->second;
        std::erase_if(FUnnamed, [&](const auto& entry) { return entry.second == backup; });
        return;
    }
    load();
    if (FDevices.erase(unit.SerialNo) > 0)
        save();
}

void TQuickConfigResetStore::load()
{
    if (std::exchange(FLoaded, true) || FFileName.isEmpty() || !QFileInfo::exists(FFileName))
        return;
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Trace::SendWarning(
            QStringLiteral("The wizard's list of reset devices could not be read from %1: %2")
                .arg(QDir::toNativeSeparators(FFileName), file.errorString()));
        return;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype tab = line.indexOf(u'\t');
        const QString serialNo = line.left(tab);
        const QString backup = tab > 0 ? line.mid(tab + 1) : QString();
        if (!Rememberable(serialNo) || backup.isEmpty()) {
            Trace::SendWarning(QStringLiteral("A line of %1 names no reset device: %2")
                                   .arg(QDir::toNativeSeparators(FFileName), line));
            continue;
        }
        FDevices.emplace(serialNo, backup);
    }
}

void TQuickConfigResetStore::save()
{
    if (FFileName.isEmpty())
        return;
    if (FDevices.empty()) {
        QFile file(FFileName);
        if (file.exists() && !file.remove())
            Trace::SendWarning(QStringLiteral("%1 could not be removed: %2")
                                   .arg(QDir::toNativeSeparators(FFileName), file.errorString()));
        return;
    }
    QByteArray bytes;
    for (const auto& [serialNo, backup] : FDevices)
        bytes += (serialNo + u'\t' + backup + u'\n').toUtf8();
    QDir().mkpath(QFileInfo(FFileName).path());
    if (const TWriteFailure failure = SaveWholeFile(FFileName, bytes))
        Trace::SendWarning(
            QStringLiteral("The wizard's list of reset devices could not be written to %1: %2")
                .arg(QDir::toNativeSeparators(FFileName), *failure));
}

QString QuickConfigResetStoreFile(const QString& backupFolder)
{
    return backupFolder + QStringLiteral("ResetDevices.txt");
}
