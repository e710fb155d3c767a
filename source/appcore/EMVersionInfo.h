#pragma once
// The version information of a binary: the standard keys of its version block and the
// program's own three keys "ReleaseType", "ReleaseBuild" and "PreReleaseVersion".
#include "VersionBlock.h"

#include <QDateTime>
#include <QString>

class TEMVersionInfo
{
  public:
    // The file to read; the program file when empty.
    explicit TEMVersionInfo(const QString& retrieveFilename = {});

    QString RetrieveFilename() const { return FRetrieveFilename; }
    // A different name reloads the keys.
    void SetRetrieveFilename(const QString& name);
    // The file actually read (the program file when RetrieveFilename is empty).
    QString FileName() const;
    bool HasVersionInfo() const { return FBlock.has_value(); }
    QDateTime FileDate() const { return FFileDate; }

    // Any key of the block; empty when the key or the block is missing.
    QString Key(const QString& name) const;
    QString ProductName() const { return Key(QStringLiteral("ProductName")); }
    QString ProductVersion() const { return Key(QStringLiteral("ProductVersion")); }
    QString FileVersion() const { return Key(QStringLiteral("FileVersion")); }
    QString FileDescription() const { return Key(QStringLiteral("FileDescription")); }
    QString CompanyName() const { return Key(QStringLiteral("CompanyName")); }
    QString LegalCopyright() const { return Key(QStringLiteral("LegalCopyright")); }

    // The own keys: empty without a version block, "N/A" when the block lacks the key.
    QString ReleaseType() const { return FReleaseType; }
    QString ReleaseBuild() const { return FReleaseBuild; }
    QString PreReleaseVersion() const { return FPreReleaseVersion; }

  private:
    void Load();
    QString FRetrieveFilename;
    std::optional<TVersionBlock> FBlock;
    QDateTime FFileDate;
    QString FReleaseType;
    QString FReleaseBuild;
    QString FPreReleaseVersion;
};
