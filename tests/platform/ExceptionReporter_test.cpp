// Crashes write their report too: a fatal signal and an exception that reaches std::terminate,
// each in a child process that the crash ends.
#include "ExceptionReporter.h"
#include "Exceptions.h"
#include "TempDir.h"

#include <csignal>

RV_DECLARE_EXCEPTION(EUncaughtFault, Exception);

class CrashReportTest : public TTempDirTest
{
  protected:
    QString crashReport() const
    {
        const QStringList files = QDir(tmp.path()).entryList({"CrashReport-*.txt"}, QDir::Files);
        if (files.size() != 1)
            return QStringLiteral("%1 reports").arg(files.size());
        QFile f(path(files.first()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

namespace {
void throwFault()
{
    throw EUncaughtFault("the fault nobody caught");
}
// An exception may not leave a noexcept function: the program terminates.
void throwThroughNoexcept() noexcept
{
    throwFault();
}
} // namespace

TEST_F(CrashReportTest, AFatalSignalWritesAReportAndStillEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            // A sanitizer's own handler is set aside (as handle_segv=0 would): the reporter hands
            // the signal on to the handler it found, which must end the process by the signal.
            std::signal(SIGSEGV, SIG_DFL);
            ExceptionReporter::Activate(tmp.path());
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "CrashReport-");
    const QString report = crashReport();
    EXPECT_TRUE(report.contains("Crash:     Signal 11 (SIGSEGV)")) << report.toStdString();
    EXPECT_TRUE(report.contains("Back trace:\n")) << report.toStdString();
}

TEST_F(CrashReportTest, AnUncaughtExceptionIsReportedWithItsClassAndMessage)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            ExceptionReporter::Activate(tmp.path());
            throwThroughNoexcept();
        },
        ::testing::KilledBySignal(SIGABRT), "the fault nobody caught");
    const QString report = crashReport();
    EXPECT_TRUE(report.contains("std::terminate: uncaught EUncaughtFault: the fault nobody caught"))
        << report.toStdString();
}
