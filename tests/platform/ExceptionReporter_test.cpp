// Crashes write their report too: a fatal signal and an exception that reaches std::terminate,
// each in a child process that the crash ends.
#include "ExceptionReporter.h"
#include "Exceptions.h"
#include "FullDisk.h"
#include "TempDir.h"
#include "Trace.h"

#include <QRegularExpression>
#include <csignal>
#include <gmock/gmock.h>
#include <sys/resource.h>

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

// A crash on a full disk: no half report is left, and standard error says why and nothing else. The
// limit lets the few lines on standard error through (the death test keeps them in a file) but not
// the report with its back trace.
TEST_F(CrashReportTest, ACrashReportThatCannotBeWrittenLeavesNoFileAndSaysWhy)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            std::signal(SIGSEGV, SIG_DFL); // a sanitizer's own handler set aside, as above
            ExceptionReporter::Activate(tmp.path());
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = 600;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV),
        ::testing::AllOf(
            ::testing::ContainsRegex(
                "The report .*/CrashReport-[-0-9]+\\.txt could not be written: File too large\n"),
            // Nothing was recorded: standard error does not say it was.
            ::testing::Not(::testing::HasSubstr("recorded in a log file"))));
    EXPECT_EQ(crashReport(), "0 reports");
}

namespace {
class ErrorReportFullDisk : public TFullDiskTest
{
};
} // namespace

TEST_P(ErrorReportFullDisk, AReportThatCannotBeWrittenIsTracedAndLeavesNoFile)
{
    const TFullDiskRun run =
        Run([](const QString&) {},
            [](const QString& dir) {
                QStringList trace;
                const int sink = Trace::AddSink([&](const QString& l) { trace << l; });
                ExceptionReporter::Activate(dir + u'/');
                const auto report = ExceptionReporter::Report(std::runtime_error("x"));
                Trace::RemoveSink(sink);
                return report ? *report : trace.join(u'\n');
            });
    RV_SKIP_OR_FAIL_UNLESS_RAN(run);
    EXPECT_TRUE(run.Files.empty());
    const QRegularExpression traced(
        QStringLiteral("The error report %1/ErrorReport-[-0-9]+\\.txt could not be written: %2$")
            .arg(QRegularExpression::escape(run.Folder), QRegularExpression::escape(Reason())));
    EXPECT_TRUE(traced.match(run.Reported).hasMatch()) << run.Reported.toStdString();
}
RV_FULL_DISK_WAYS(ErrorReportFullDisk);
