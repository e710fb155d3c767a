// The log grids on screen: columns as wide as their content within the grid, borders the user
// can drag.
#include "pd_columnfit.h"
#include "pd_gridadapter.h"
#include "pd_gridreport.h"
#include "pd_loggrid.h"
#include "pd_logtables.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPdfWriter>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A log table of `count` records an hour apart from 2004-01-01 (from 10 AM, so that the time
// stamps are the widest of the day), the last three new.
std::unique_ptr<TLogTable> LogTable(TLogKind kind, int count,
                                    const QString& registerName = "T1 - Sample Interval Seconds")
{
    const bool events = kind == TLogKind::Events;
    auto table = std::make_unique<TLogTable>(events ? "UserEvents" : "DailyLogs",
                                             events ? UserEventFields() : FlowLogFields(true));
    std::vector<TLogRow> rows;
    QDateTime stamp(QDate(2004, 1, 1), QTime(10, 0));
    for (int i = 0; i < count; ++i) {
        TLogRow row = table->NewRow();
        table->Put(row, "RECORD_NO", i + 1);
        table->Put(row, "LOG_TIMESTAMP", stamp.addSecs(3600 * i));
        table->Put(row, "NEW_RECORD", i >= count - 3);
        if (events) {
            table->Put(row, "CHANGE_TYPE", 1);
            table->Put(row, "DATA_ADDRESS", 40001 + i);
            table->Put(row, "REGISTER_NAME", registerName);
            table->Put(row, "DATA_OLDVALUE", 12.5);
            table->Put(row, "DATA_NEWVALUE", 1250.125);
        } else {
            table->Put(row, "DATACONV_T1", 123456.78 + i);
            table->Put(row, "DATACONV_T1_ACTUAL", 123456.781234 + i);
            table->Put(row, "DATACONV_T1_RUNTIME", "23:59:59");
            table->Put(row, "SUPPLY_VOLTAGE", 3.6);
        }
        rows.push_back(std::move(row));
    }
    table->ReplaceRows(std::move(rows));
    return table;
}

// The pixels a cell's text has inside its column.
int TextRoom(const QTableView& grid, int column)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    return grid.horizontalHeader()->sectionSize(column) - 2 * margin;
}

int ShownWidth(const QTableView& grid)
{
    int width = 0;
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            width += grid.columnWidth(c);
    return width;
}

void ShowAndSettle(QWidget& w, int width)
{
    w.resize(width, 360);
    w.show();
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

TEST(LogGrid, ColumnsShowTheirContentWholeAndFillTheGrid)
{
    struct TCase
    {
        TLogKind Kind;
        int Width;
        QString FlowCaption; // none for the event grid
        bool Fills;          // the content leaves room: the columns fill the grid
        int Rows = 24;
    };
    const TCase cases[] = {
        {TLogKind::Hourly, 900, "Flow Volume (gal)", true},
        {TLogKind::Daily, 900, "Flow Volume (x1000 Std Cubic Feet)", true}, // two header rows
        {TLogKind::Events, 1000, {}, true},
        // As wide as the device view's panel: the long captions on one header row, and no
        // column wider than its caption and cells need, so that two short rows fit.
        {TLogKind::Daily, 640, "Flow Volume (Std bbl)", true},
        {TLogKind::Hourly, 640, "Flow Volume (x1000 bbl)", true},
        {TLogKind::Events, 640, {}, true, 2},
        {TLogKind::Events, 420, {}, false}, // narrower than the content: the grid scrolls
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind) << ", width " << c.Width);
        const auto table =
            c.Rows < 24 ? LogTable(c.Kind, c.Rows, "T1 - Volume Units") : LogTable(c.Kind, c.Rows);
        TLogGrid grid(c.Kind, *table);
        if (!c.FlowCaption.isEmpty())
            grid.SetFlowCaption(c.FlowCaption);
        ShowAndSettle(grid, c.Width);

        QFont bold = grid.font();
        bold.setBold(true);
        const QFontMetrics cells(bold); // the widest rows are the new ones, in bold
        // A caption shows in bold over a column that holds selected cells.
        QFont boldCaption = grid.horizontalHeader()->font();
        boldCaption.setBold(true);
        const QFontMetrics captions(boldCaption);
        const int headerMargin =
            grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, grid.horizontalHeader());
        for (int col = 0; col < grid.model()->columnCount(); ++col) {
            if (grid.isColumnHidden(col))
                continue;
            const QString caption = grid.model()->headerData(col, Qt::Horizontal).toString();
            const int captionRoom = grid.columnWidth(col) - 2 * headerMargin;
            const QRect wrapped =
                captions.boundingRect(QRect(0, 0, captionRoom, 10000), Qt::TextWordWrap, caption);
            EXPECT_LE(wrapped.height(), grid.HeaderRowCount() * captions.lineSpacing())
                << caption.toStdString() << " in " << grid.columnWidth(col);
            EXPECT_LE(wrapped.width(), captionRoom) << caption.toStdString();
            EXPECT_LE(wrapped.height() + 2 * headerMargin, grid.horizontalHeader()->height())
                << caption.toStdString();
            for (int row = 0; row < grid.model()->rowCount(); ++row) {
                const QString text = grid.model()->index(row, col).data().toString();
                EXPECT_LE(cells.horizontalAdvance(text), TextRoom(grid, col))
                    << text.toStdString() << " in " << caption.toStdString();
            }
        }
        const int viewport = grid.viewport()->width();
        if (c.Fills)
            EXPECT_EQ(ShownWidth(grid), viewport);
        else
            EXPECT_GT(ShownWidth(grid), viewport);
    }
}

TEST(LogGrid, ADraggedBorderKeepsItsWidthAndTheOthersShareTheRest)
{
    const auto table = LogTable(TLogKind::Events, 24);
    TLogGrid grid(TLogKind::Events, *table);
    ShowAndSettle(grid, 1000);
    const int name = grid.ColumnOf("REGISTER_NAME");
    const int timestamp = grid.ColumnOf("LOG_TIMESTAMP");
    const int timestampWidth = grid.columnWidth(timestamp);
    QHeaderView* header = grid.horizontalHeader();
    QWidget* handle = header->viewport();
    const int border = header->sectionViewportPosition(name) + header->sectionSize(name) - 1;
    const QPoint from(border, header->height() / 2), to(border + 80, header->height() / 2);
    const int dragged = header->sectionSize(name) + 80;
    QTest::mouseMove(handle, from);
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    QApplication::processEvents();
    QApplication::processEvents();

    EXPECT_EQ(grid.columnWidth(name), dragged);
    EXPECT_TRUE(grid.ColumnFitter()->HasUserWidth(name));
    EXPECT_LT(grid.columnWidth(timestamp), timestampWidth); // gave up some of its share
    EXPECT_EQ(ShownWidth(grid), grid.viewport()->width());
    // The width stays when the rows change.
    table->ReplaceRows({});
    QApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(name), dragged);
}

TEST(LogGrid, PrintedColumnsHoldTheirCaptionsAndBoldCellsAndSpanThePage)
{
    // A grid wider than the page: twelve columns of long texts.
    TGridSnapshot wide;
    for (int k = 0; k < 12; ++k)
        wide.Columns.push_back({QString("F%1").arg(k), QString("Long caption %1").arg(k)});
    wide.Rows.push_back({});
    for (int k = 0; k < 12; ++k)
        wide.Rows[0].Texts << QString("01/01/2004 10:00:00 / %1").arg(k);
    wide.Rows[0].Bold = true;

    for (const TLogKind kind : {TLogKind::Daily, TLogKind::Events, TLogKind::Hourly}) {
        SCOPED_TRACE(int(kind));
        const auto table = LogTable(kind, 30);
        TLogGrid grid(kind, *table);
        // The hourly case stands for the grid too wide for the page.
        const TGridSnapshot shot = kind == TLogKind::Hourly ? wide : SnapshotOfGrid(&grid);
        TGridReportLink link;
        link.ShrinkToPageWidth = true;
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        QPdfWriter page(&pdf);
        page.setPageLayout(link.PageLayout);
        const TGridReportLayout layout = link.Layout(shot, page);

        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(8);
        const QFontMetricsF regular(font, &page);
        font.setBold(true);
        const QFontMetricsF bold(font, &page);
        const qreal padding = 2 * TGridReportLink::CellPadding(page);
        ASSERT_EQ(layout.Widths.size(), shot.Columns.size());
        qreal total = layout.Indent;
        for (std::size_t k = 0; k < shot.Columns.size(); ++k) {
            const qreal width = layout.Widths[k];
            total += width;
            EXPECT_GE(width, bold.horizontalAdvance(shot.Columns[k].Caption) + padding)
                << shot.Columns[k].Caption.toStdString();
            for (const TGridSnapshotRow& row : shot.Rows) {
                const QString text = row.Texts.value(int(k));
                EXPECT_GE(width, (row.Bold ? bold : regular).horizontalAdvance(text) + padding)
                    << text.toStdString();
            }
        }
        // Across the page: filled when the grid leaves room, shrunk as a whole when it does not.
        EXPECT_NEAR(total * layout.Scale, page.width(), 2.0);
        EXPECT_EQ(layout.Scale < 1, kind == TLogKind::Hourly);
    }
}
