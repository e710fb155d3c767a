#include "AboutTestSupport.h"

#include <QFile>
#include <QProcess>

QString FileWithVersionBlock(const QString& folder, const QByteArray& block)
{
    const QString blockFile = folder + QStringLiteral("/block.txt");
    const QString target = folder + QStringLiteral("/withblock.so");
    QFile f(blockFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(block) != block.size())
        return {};
    f.close();
    QStringList args{QStringLiteral("--remove-section=.rvversion")};
    if (!block.isEmpty())
        args << QStringLiteral("--add-section=.rvversion=") + blockFile;
    args << ColophonLibraryPath() << target;
    QProcess objcopy;
    objcopy.start(QStringLiteral("objcopy"), args);
    if (!objcopy.waitForFinished(30000) || objcopy.exitCode() != 0)
        return {};
    return target;
}
