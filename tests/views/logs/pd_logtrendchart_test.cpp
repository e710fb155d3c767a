// The trend chart widget on its own: what it costs to build and what its bottom axis shows.
#include "pd_logtrendchart.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QTest>
#include <QValueAxis>
#include <gtest/gtest.h>
#include <malloc.h>

namespace {

// Bytes the heap holds in use.
long long HeapInUse()
{
    return static_cast<long long>(mallinfo2().uordblks);
}

struct TShownLabel
{
    QString Text;
    QRectF Box;
};

// The labels the bottom axis shows (below the plot area, the axis title left out), left to right.
std::vector<TShownLabel> BottomLabels(TLogTrendChart& chart)
{
    std::vector<TShownLabel> labels;
    const QRectF plot = chart.chart()->plotArea();
    for (QGraphicsItem* item : chart.scene()->items()) {
        auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible())
            continue;
        // Record numbers below the plot; a label cut short is no number and so is missing.
        bool number = false;
        text->toPlainText().toInt(&number);
        const QRectF box = text->sceneBoundingRect();
        if (!number || box.top() < plot.bottom())
            continue;
        labels.push_back({text->toPlainText(), box});
    }
    std::sort(labels.begin(), labels.end(), [](const TShownLabel& a, const TShownLabel& b) {
        return a.Box.left() < b.Box.left();
    });
    return labels;
}

} // namespace

TEST(LogTrendChart, ABuiltAndFreedChartLeavesNoMemoryBehind)
{
    const TTrendModel model(TTrendKind::Daily);
    auto buildAndFree = [&] {
        {
            TLogTrendChart chart(model);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    for (int i = 0; i < 3; ++i) // the first charts fill Qt's caches
        buildAndFree();
    const long long before = HeapInUse();
    constexpr int charts = 20;
    for (int i = 0; i < charts; ++i)
        buildAndFree();
    // A chart left behind holds tens of kilobytes; allow a little for the allocator's own
    // bookkeeping.
    EXPECT_LT(HeapInUse() - before, charts * 2048LL);
}

TEST(LogTrendChart, BottomAxisLabelsShowWholeAndOnlyWithinTheVisibleRange)
{
    struct TCase
    {
        TTrendKind Kind;
        int Width;
        std::optional<std::pair<double, double>> Zoom;
    };
    const TCase cases[] = {{TTrendKind::Daily, 900, std::nullopt},
                           {TTrendKind::Hourly, 900, std::nullopt},
                           {TTrendKind::Hourly, 560, std::nullopt},
                           {TTrendKind::Hourly, 900, std::pair(100.0, 300.0)},
                           {TTrendKind::Daily, 900, std::pair(20.0, 90.0)}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hourly " << (c.Kind == TTrendKind::Hourly) << ", width "
                                        << c.Width << ", zoomed " << c.Zoom.has_value());
        const TTrendModel model(c.Kind);
        TLogTrendChart chart(model);
        chart.resize(c.Width, 420);
        chart.show();
        if (c.Zoom)
            chart.AxisX()->setRange(c.Zoom->first, c.Zoom->second);
        const double min = chart.AxisX()->min(), max = chart.AxisX()->max();
        ASSERT_TRUE(QTest::qWaitFor([&] { return BottomLabels(chart).size() >= 2; }));
        QApplication::processEvents();
        const auto shown = BottomLabels(chart);

        QStringList expected;
        for (const TTrendLabel& l : model.AxisLabels())
            if (l.X >= min && l.X <= max)
                expected << l.Text;
        QStringList texts;
        for (const TShownLabel& l : shown)
            texts << l.Text;
        EXPECT_EQ(texts, expected);
        const QRectF plot = chart.chart()->plotArea();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_GE(shown[i].Box.center().x(), plot.left() - 1) << shown[i].Text.toStdString();
            EXPECT_LE(shown[i].Box.center().x(), plot.right() + 1) << shown[i].Text.toStdString();
            if (i > 0) { // side by side, none on top of another
                EXPECT_LE(shown[i - 1].Box.right(), shown[i].Box.left() + 1)
                    << shown[i - 1].Text.toStdString() << " / " << shown[i].Text.toStdString();
            }
        }
    }
}
