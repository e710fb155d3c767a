/*
 * Reads the version block of a file and caches it, together with the file's modification time and
 * three own keys. The constructor and SetRetrieveFilename both run Load, which refills all cached
 * state. Key and the header's accessors only look into that cache.
 */
#include "EMVersionInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

TEMVersionInfo::TEMVersionInfo(const QString& retrieveFilename)
    : FRetrieveFilename(retrieveFilename)
{
    Load();
}

void TEMVersionInfo::SetRetrieveFilename(const QString& name)
{
    // The same name keeps the cache, even if the file has changed on disk since.
    if (name == FRetrieveFilename)
        return;
    FRetrieveFilename = name;
    Load();
}

QString TEMVersionInfo::FileName() const
{
    // An explicit name wins. Without an application instance, an empty name stays empty and Load
    // reads no block.
    if (!FRetrieveFilename.isEmpty() || !QCoreApplication::instance())
        return FRetrieveFilename;
    return QCoreApplication::applicationFilePath();
}

QString TEMVersionInfo::Key(const QString& name) const
{
    if (!FBlock)
        return {};
    auto it = FBlock->find(name);
    return it == FBlock->end() ? QString() : it->second;
}

void TEMVersionInfo::Load()
{
    // Cleared first, so that a file without a block leaves these empty rather than keeping the
    // previous file's values.
    FReleaseType.clear();
    FReleaseBuild.clear();
    FPreReleaseVersion.clear();
    const QString file = FileName();
    FBlock = file.isEmpty() ? std::nullopt : ReadVersionBlock(file);
    FFileDate = QFileInfo(file).lastModified();
    if (!FBlock)
        return;
    auto own = [&](const char* key) {
        auto it = FBlock->find(QString::fromLatin1(key));
        return it == FBlock->end() ? QStringLiteral("N/A") : it->second;
    };
    FReleaseType = own("ReleaseType");
    FReleaseBuild = own("ReleaseBuild");
    FPreReleaseVersion = own("PreReleaseVersion");
}
