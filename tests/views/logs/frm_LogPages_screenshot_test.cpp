// Pictures of the log pages for a person to look at (RVDESK_SCREENSHOTS under xvfb-run).
#include "LogPagesFixture.h"
#include "ReportLink.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {
// The picture of a widget into $RVDESK_SCREENSHOTS/<name>.png.
bool saveShot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("RVDESK_SCREENSHOTS");
    QDir().mkpath(folder);
    if (!w.isVisible())
        w.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return w.grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}
} // namespace

TEST_F(TLogPagesTest, ScreenshotDailyGridHourlyTrendAndPrintPreview)
{
    if (qEnvironmentVariableIsEmpty("RVDESK_SCREENSHOTS"))
        GTEST_SKIP() << "RVDESK_SCREENSHOTS not set";
    begin(0x03, 3);
    fillRing(TSimRing::Daily, 0, 30, 30, 24); // the last six unread
    fillRing(TSimRing::Hourly, 700, 118, 120, 120);
    fillRing(TSimRing::Hourly, 100, 20, 120, 120, 500);
    pages->actDownloadAllLogs->trigger();
    runQueue();
    QWidget* page = pages->tsFlowArchive();
    page->setParent(nullptr);
    page->resize(900, 560);
    pages->pgcFA_Logs()->setCurrentIndex(0);
    page->show();
    pages->dbgDailyLogs()->scrollToBottom();
    EXPECT_TRUE(saveShot(*page, "logs_daily_grid"));

    pages->pgcFA_Logs()->setCurrentIndex(3);
    QApplication::processEvents();
    TLogTrendChart* chart = pages->chtFA_HourlyTrend();
    const TTrendModel& trend = pages->Requests().Trend(TLogKind::Hourly);
    const int p = 60;
    const QPointF at =
        chart->chart()->mapToPosition(QPointF(p + 1, *trend.Values()[std::size_t(p)]));
    chart->PickAt(chart->mapFromScene(chart->chart()->mapToScene(at)));
    EXPECT_TRUE(saveShot(*page, "logs_hourly_trend"));

    pages->pgcFA_Logs()->setCurrentIndex(0);
    TReportLink& link = pages->PrepareReport();
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageLayout(link.PageLayout);
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                     [&](QPrinter* pr) { link.RenderReport(*pr); });
    preview.resize(700, 860);
    preview.show();
    preview.updatePreview();
    preview.fitToWidth();
    EXPECT_TRUE(saveShot(preview, "logs_print_preview"));
    page->setParent(owner.get());
}
