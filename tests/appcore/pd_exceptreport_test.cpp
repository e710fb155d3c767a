/*
 * Tests the exception reporter that SetUpExceptionReporting installs: its dialog caption and text,
 * and that aborts write no report. That includes EMyAbort, a subclass of EHMI_Abort. Any other
 * exception writes one ErrorReport-* file in bin/logs naming the class and message and holding a
 * back trace. The test also checks what reaches the trace sinks. TearDown deactivates reporting so
 * no report outlives a test.
 */
#include "ExceptionReporter.h"
#include "TempDir.h"
#include "Trace.h"
#include "app_info.h"
#include "header.h"
#include "pd_exceptreport.h"

// A descendant of a silent abort is silent too.
class EMyAbort : public EHMI_Abort
{
  public:
    using EHMI_Abort::EHMI_Abort;
    const char* className() const noexcept override { return "EMyAbort"; }
};
RV_DECLARE_EXCEPTION(EDeviceFault, Exception);

class ExceptReportTest : public TTempDirTest
{
  protected:
    void TearDown() override { ExceptionReporter::Deactivate(); }
    QStringList reports() const
    {
        return QDir(path("bin/logs")).entryList({"ErrorReport-*"}, QDir::Files);
    }
};

TEST_F(ExceptReportTest, ReportsGoToLogDirWithoutTheSilentAborts)
{
    QDir().mkpath(path("bin"));
    // The switch in debug.key lets the test expect the "DebugKeys: -CODESITEVIEWER" trace line.
    writeFile("bin/debug.key", "-CODESITEVIEWER\n");
    TAppInfo info(path("bin/rvdesk"), path("home"));
    QStringList trace;
    // Collects trace lines until the sink is removed after the last report.
    const int sink = Trace::AddSink([&](const QString& l) { trace << l; });
    SetUpExceptionReporting();

    EXPECT_EQ(ExceptionReporter::DialogCaption(), "RV-500 Error");
    EXPECT_EQ(ExceptionReporter::DialogText(),
              "An error has occurred during program execution. The error has been recorded \r"
              "in a log file.");
    EXPECT_FALSE(ExceptionReporter::Report(EAbort()));
    EXPECT_FALSE(ExceptionReporter::Report(EHMI_Abort()));
    EXPECT_FALSE(ExceptionReporter::Report(ESpecialAbort()));
    // EMyAbort writes no file, yet the trace checks below still expect one notify line naming it.
    EXPECT_FALSE(ExceptionReporter::Report(EMyAbort("nested abort")));
    EXPECT_TRUE(reports().isEmpty());

    const auto file = ExceptionReporter::Report(EDeviceFault("The register map is damaged"));
    Trace::RemoveSink(sink);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(reports().size(), 1);
    QFile f(*file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("RV-500 Error\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Exception: EDeviceFault")) << text.toStdString();
    EXPECT_TRUE(text.contains("Message:   The register map is damaged"));
    EXPECT_TRUE(text.contains("Back trace")) << text.toStdString();
    EXPECT_TRUE(text.contains("#0 ")) << text.toStdString();

    EXPECT_TRUE(trace.filter("DebugKeys: -CODESITEVIEWER").size() == 1)
        << trace.join('\n').toStdString();
    EXPECT_EQ(trace.filter("EurekaLogExceptionNotify: EMyAbort").size(), 1);
    EXPECT_EQ(trace.filter("EurekaLogExceptionNotify: EDeviceFault").size(), 1);
}

TEST_F(ExceptReportTest, NothingIsWrittenWhileReportingIsOff)
{
    // After Deactivate, the logs folder may exist but must stay empty.
    ExceptionReporter::Activate(path("logs"));
    ExceptionReporter::Deactivate();
    EXPECT_FALSE(ExceptionReporter::Report(std::runtime_error("x")));
    EXPECT_FALSE(QDir(path("logs")).exists() && !QDir(path("logs")).isEmpty());
}

TEST(ExceptionClassName, NamesOwnAndForeignExceptions)
{
    // Own exceptions are named by their className, while standard ones get the std:: prefix.
    EXPECT_EQ(ExceptionReporter::ExceptionClassName(EDeviceFault("x")), "EDeviceFault");
    EXPECT_EQ(ExceptionReporter::ExceptionClassName(std::runtime_error("x")), "std::runtime_error");
}
