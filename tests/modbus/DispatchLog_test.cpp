// The dispatcher log on a full disk: the file stays as it was and the failure is traced.
#include "DispatchLog.h"
#include "FullDisk.h"
#include "TraceRecorder.h"

namespace {
class DispatchLogFullDisk : public TFullDiskTest
{
};

// Lines of 32 bytes up to the given size.
QByteArray logLines(int size)
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += QByteArray("12:00:00.000 TX 01 03 00 00 00 0A").left(31) + '\n';
    bytes.truncate(size);
    return bytes;
}
} // namespace

TEST_P(DispatchLogFullDisk, ALineThatCannotBeWrittenLeavesTheLogAsItWas)
{
    struct Case
    {
        const char* name;
        int oldSize;
        qint64 logSize;
    };
    // Old sizes three bytes short of a page leave that much room in a full tmpfs, as the file
    // size limit does.
    const Case cases[] = {
        {"the line is appended", 4093, 100000},
        {"the log drops its older half first", 12285, 12300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray old = logLines(c.oldSize);
        const TFullDiskRun run =
            Run([&](const QString& dir) { WritePlainFile(dir + QStringLiteral("/APRO.LOG"), old); },
                [&](const QString& dir) {
                    TTraceRecorder trace;
                    TDispatchLog log;
                    log.FileName = dir + QStringLiteral("/APRO.LOG");
                    log.LogSize = c.logSize;
                    log.SetLogging(TDispatchLogging::dlAppend);
                    log.AddMarker(QStringLiteral("Express Connect"));
                    return trace.Lines.join(u'\n');
                },
                4096);
        RV_SKIP_OR_FAIL_UNLESS_RAN(run);
        EXPECT_EQ(run.Files, (std::map<QString, QByteArray>{{QStringLiteral("APRO.LOG"), old}}));
        EXPECT_TRUE(run.Reported.contains(
            QStringLiteral("The dispatcher log %1/APRO.LOG could not be written: %2")
                .arg(run.Folder, Reason())))
            << run.Reported.toStdString();
    }
}
RV_FULL_DISK_WAYS(DispatchLogFullDisk);
