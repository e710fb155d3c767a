// Pictures of the log pages for a person to look at (RVDESK_SCREENSHOTS under xvfb-run with a
// window manager, so that the windows carry their frames and captions).
#include "LogPagesFixture.h"
#include "ModalScript.h"
#include "ReportLink.h"
#include "frm_dxPSPreview.h"
#include "pd_gridreport.h"

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString shotPath(const QString& name)
{
    const QString folder = qEnvironmentVariable("RVDESK_SCREENSHOTS");
    QDir().mkpath(folder);
    return folder + u'/' + name;
}

// The window as the screen shows it, frame and caption included, into <folder>/<name>.png.
bool saveShot(QWidget& w, const QString& name)
{
    if (!w.isVisible())
        w.show();
    // A window the screen never showed gives a blank picture.
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    QTest::qWait(0);
    const QPixmap picture =
        w.isWindow() ? w.screen()->grabWindow(0, w.frameGeometry().x(), w.frameGeometry().y(),
                                              w.frameGeometry().width(), w.frameGeometry().height())
                     : w.grab();
    return picture.save(shotPath(name + ".png"));
}

// The first page of a PDF file as a picture, through pdftoppm when it is there.
bool pdfToPng(const QString& pdf, const QString& name)
{
    const QString tool = QStandardPaths::findExecutable("pdftoppm");
    if (tool.isEmpty())
        return false;
    QProcess p;
    p.start(tool, {"-png", "-r", "110", "-f", "1", "-l", "1", "-singlefile", pdf, shotPath(name)});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace

TEST_F(TLogPagesTest, ScreenshotGridsTrendPrintedPageAndChartPreview)
{
    if (qEnvironmentVariableIsEmpty("RVDESK_SCREENSHOTS"))
        GTEST_SKIP() << "RVDESK_SCREENSHOTS not set";
    begin(0x32, 3);                           // x1000 Std bbl: a flow caption on two header rows
    fillRing(TSimRing::Daily, 0, 30, 30, 24); // the last six unread
    fillRing(TSimRing::Hourly, 700, 118, 120, 120);
    fillRing(TSimRing::Hourly, 100, 20, 120, 120, 500);
    pages->actDownloadAllLogs->trigger();
    runQueue();
    QWidget* page = pages->tsFlowArchive();
    page->setParent(nullptr);
    page->setWindowTitle("Flow Archive");
    page->resize(900, 560);
    pages->pgcFA_Logs()->setCurrentIndex(0);
    page->show();
    pages->dbgDailyLogs()->scrollToBottom();
    EXPECT_TRUE(saveShot(*page, "logs_daily_grid"));
    pages->pgcFA_Logs()->setCurrentIndex(1);
    pages->dbgHourlyLogs()->scrollToBottom();
    EXPECT_TRUE(saveShot(*page, "logs_hourly_grid"));

    pages->pgcFA_Logs()->setCurrentIndex(3);
    QApplication::processEvents();
    TLogTrendChart* chart = pages->chtFA_HourlyTrend();
    const TTrendModel& trend = pages->Requests().Trend(TLogKind::Hourly);
    const int p = 60;
    const QPointF at =
        chart->chart()->mapToPosition(QPointF(p + 1, *trend.Values()[std::size_t(p)]));
    chart->PickAt(chart->mapFromScene(chart->chart()->mapToScene(at)));
    EXPECT_TRUE(saveShot(*page, "logs_hourly_trend"));

    // The event grid with the register names whole.
    sim->WithDevice([&](TSimDevice& d) {
        TSimLogs::PutEventRecord(d, 0, {1, 32, 101500, 30510, 0, 0});
        TSimLogs::PutEventRecord(d, 1, {2, 12001, 101600, 30510, 1, 3});
        TSimLogs::PutEventRecord(d, 2, {3, 12001, 101600, 121510, 3, 4});
        TSimLogs::SetPointers(d, TSimRing::Event, 3, 0);
    });
    pages->SetCurrentPage(dpUserEvents);
    pages->actDownloadAllLogs->trigger();
    runQueue();
    QWidget* events = pages->tsUserEvents();
    events->setParent(nullptr);
    events->setWindowTitle("User Events");
    events->resize(900, 300);
    EXPECT_TRUE(saveShot(*events, "logs_event_grid"));
    events->setParent(owner.get());
    pages->SetCurrentPage(dpFlowArchive);

    // The printed daily table, as the print action prepares it.
    pages->pgcFA_Logs()->setCurrentIndex(0);
    const QString pdf = shotPath("logs_printed_daily.pdf");
    pages->PrepareReport().SaveToFile(pdf);
    EXPECT_TRUE(pdfToPng(pdf, "logs_printed_daily"));

    // The chart's print preview in the program's preview window, as it opens.
    pages->pgcFA_Logs()->setCurrentIndex(3);
    RegisterPreviewWindow();
    bool shown = false;
    OnNextModal([&](QDialog& d) { shown = saveShot(d, "logs_chart_preview"); });
    pages->actPrintGrid->trigger();
    UnregisterPreviewWindow();
    EXPECT_TRUE(shown);
    page->setParent(owner.get());
}
