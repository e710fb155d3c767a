// A saved report is written whole, or the earlier file of that name stays.
#include "FullDisk.h"
#include "ReportLink.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace {

class TOnePageLink : public TReportLink
{
  public:
    void RenderReport(QPagedPaintDevice& device) override
    {
        QPainter p(&device);
        p.drawText(QPoint(100, 100), QStringLiteral("RV-500 Hourly Log Download"));
    }
};

class ReportLinkFullDisk : public TFullDiskTest
{
};

} // namespace

TEST_P(ReportLinkFullDisk, AReportThatCannotBeWrittenKeepsTheOldFileAndSaysWhy)
{
    const QByteArray old = "%PDF- an earlier report";
    const TFullDiskRun run =
        Run([&](const QString& dir) { WritePlainFile(dir + QStringLiteral("/report.rps"), old); },
            [](const QString& dir) {
                TOnePageLink link;
                link.SaveToFile(dir + QStringLiteral("/report.rps"));
                return QStringLiteral("written");
            });
    RV_SKIP_OR_FAIL_UNLESS_RAN(run);
    EXPECT_EQ(run.Files, (std::map<QString, QByteArray>{{QStringLiteral("report.rps"), old}}));
    EXPECT_EQ(
        run.Reported,
        QStringLiteral("Unable to write the report %1/report.rps: %2").arg(run.Folder, Reason()));
}
RV_FULL_DISK_WAYS(ReportLinkFullDisk);
