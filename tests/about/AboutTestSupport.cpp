#include "AboutTestSupport.h"

#include "Colophon.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <dlfcn.h>

void OnNextModal(std::function<void(QDialog&)> check)
{
    QTimer::singleShot(0, qApp, [check = std::move(check)] {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal window is open";
            return;
        }
        check(*dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
}

QString ColophonLibraryPath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ShowAbout), &info) || !info.dli_fname)
        return {};
    return QFile::decodeName(info.dli_fname);
}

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
