// The help documents in the build: the start command (scripts/run) builds only the targets it
// names, and the program it starts must find every help page and manual beside it. The build
// folder's Ninja manifest says exactly which steps that build runs, whatever the folder holds
// now.
#include "pd_helpdocuments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
struct TNinjaRun
{
    int ExitCode = -1;
    QString Out, Err;
};

TNinjaRun ninja(const QStringList& arguments)
{
    QProcess p;
    p.setWorkingDirectory(QStringLiteral(RVDESK_BUILD_DIR));
    p.start(QStringLiteral(RVDESK_MAKE_PROGRAM), arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The targets the start command builds, read from the command itself.
QStringList startCommandTargets()
{
    QFile script(QStringLiteral(RVDESK_SOURCE_DIR "/scripts/run"));
    if (!script.open(QIODevice::ReadOnly))
        return {};
    const auto match =
        QRegularExpression(QStringLiteral(R"(scripts/build"?[ \t]+--target[ \t]+(.+))"))
            .match(QString::fromUtf8(script.readAll()));
    return match.hasMatch() ? match.captured(1).split(QRegularExpression(QStringLiteral("\\s+")),
                                                      Qt::SkipEmptyParts)
                            : QStringList{};
}
} // namespace

TEST(HelpDocuments, TheStartCommandsBuildMakesEveryHelpDocument)
{
    if (QStringLiteral(RVDESK_GENERATOR) != QStringLiteral("Ninja"))
        GTEST_SKIP() << "the build folder is not a Ninja one";
    const QStringList targets = startCommandTargets();
    ASSERT_TRUE(targets.contains(QStringLiteral("rvdesk"))) << targets.join(' ').toStdString();
    // Every command that building the targets runs, through order-only and phony steps as well.
    const TNinjaRun build =
        ninja(QStringList{QStringLiteral("-t"), QStringLiteral("commands")} + targets);
    ASSERT_EQ(build.ExitCode, 0) << build.Err.toStdString();
    const QStringList commands = build.Out.split('\n', Qt::SkipEmptyParts);

    const QDir buildDir(QStringLiteral(RVDESK_BUILD_DIR));
    for (const char* name : HelpDocuments::All) {
        SCOPED_TRACE(name);
        const QString file = QStringLiteral(RVDESK_BIN_DIR "/") + QString::fromUtf8(name);
        const QString output = buildDir.relativeFilePath(file);
        const TNinjaRun step =
            ninja({QStringLiteral("-t"), QStringLiteral("commands"), QStringLiteral("-s"), output});
        if (step.ExitCode == 0) {
            // A build step makes it: the start command's build has to run that step.
            const QString command = step.Out.trimmed();
            ASSERT_FALSE(command.isEmpty()) << "no command makes it";
            EXPECT_TRUE(commands.contains(command))
                << "not made by building " << targets.join(' ').toStdString();
        } else {
            // No step makes it: configuring the build put it there.
            ASSERT_TRUE(step.Err.contains(QStringLiteral("unknown target")))
                << step.Err.toStdString();
            EXPECT_TRUE(QFileInfo(file).isFile()) << "neither made nor copied";
        }
    }
}
