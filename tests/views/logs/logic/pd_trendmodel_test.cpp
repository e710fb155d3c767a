/*
 * Tests of TTrendModel, each building a flow log table from TRec lists with table() and calling
 * Rebuild on a Daily or Hourly model. They then check what Rebuild derives: the oldest and newest
 * slots, the runs of points split at gaps, axis labels and titles, and the padded Y range. They
 * also cover the readout text, nearest-point lookup and the value format chosen from an axis
 * range.
 */
#include "pd_trendmodel.h"

#include "pd_logtables.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// One log record: its 1-based record number in the ring and the value written to
// DATACONV_T1_ACTUAL.
struct TRec
{
    int recordNo;
    double value;
};

// A flow table with the records in list order, time-stamped an hour apart.
std::unique_ptr<TLogTable> table(const std::vector<TRec>& recs)
{
    auto t = std::make_unique<TLogTable>("HourlyLogs", FlowLogFields(true));
    std::vector<TLogRow> rows;
    // The first row is stamped at midnight, so the third row reads 02:00:00 in the readout test.
    QDateTime stamp(QDate(2010, 3, 5), QTime(0, 0));
    for (const auto& r : recs) {
        TLogRow row = t->NewRow();
        t->Put(row, "RECORD_NO", r.recordNo);
        t->Put(row, "DATACONV_T1_ACTUAL", r.value);
        t->Put(row, "LOG_TIMESTAMP", stamp);
        stamp = stamp.addSecs(3600);
        rows.push_back(std::move(row));
    }
    t->ReplaceRows(std::move(rows));
    return t;
}

// A full ring whose oldest record is `oldest`, values 10 + position.
std::vector<TRec> fullRing(int count, int oldest)
{
    std::vector<TRec> recs;
    for (int i = 0; i < count; ++i)
        recs.push_back({(oldest - 1 + i) % count + 1, 10.0 + i});
    return recs;
}

} // namespace

TEST(TrendModel, FullRingStartsAtTheOldestRecordAndLabelsNameThePointsUnderThem)
{
    TTrendModel m(TTrendKind::Daily);
    m.Rebuild(*table(fullRing(384, 100)), "Flow Volume (gal)");
    EXPECT_EQ(m.FirstSlot(), 99);
    EXPECT_EQ(m.LastSlot(), 98);
    EXPECT_EQ(m.BottomTitle(), "Log Record Number (starting at 100)");
    EXPECT_EQ(m.LeftTitle(), "Flow Volume (gal)");
    // Positions count from the oldest record, so position 0 is record 100 and position 383 wraps
    // round to record 99.
    EXPECT_EQ(m.RecordNoAt(0), 100);    // the triangle
    EXPECT_EQ(m.NewestPosition(), 383); // the circle
    EXPECT_EQ(m.RecordNoAt(383), 99);
    EXPECT_EQ(m.LabelText(300), "15"); // 300 + 99 - 384
    ASSERT_EQ(m.Runs().size(), 1u);
    EXPECT_EQ(m.Runs()[0].front().X(), 1);
    EXPECT_EQ(m.Runs()[0].back().X(), 384);
    const auto labels = m.AxisLabels();
    ASSERT_EQ(labels.size(), 13u); // 1, 32, 64, ..., 384
    EXPECT_EQ(labels.front().X, 1);
    EXPECT_EQ(labels[1].X, 32);
    EXPECT_EQ(labels.back().X, 384);
    // Each label's X is a 1-based position, so its text must be the record number at X - 1.
    for (const auto& l : labels)
        EXPECT_EQ(l.Text.toInt(), m.RecordNoAt(l.X - 1)) << l.X;
    // Range: (lo - span/40, hi + span/20) with values 10 to 393.
    EXPECT_DOUBLE_EQ(m.AxisYMin(), 10 - 383.0 / 40);
    // The span is 383, so the range is 0.425 to 412.15.
    EXPECT_DOUBLE_EQ(m.AxisYMax(), 393 + 383.0 / 20);
}

TEST(TrendModel, HourlyRingWithGapsIsOneRunPerStretchOfRecords)
{
    // Slots 0-9 and 20-29 and 700; 700 is the newest (last in list order).
    std::vector<TRec> recs;
    // Records 1-10, 21-30 and 701 fill three stretches of the 768-slot hourly ring, and each gap
    // ends a run.
    for (int s = 0; s < 10; ++s)
        recs.push_back({s + 1, 5.0 + s});
    for (int s = 20; s < 30; ++s)
        recs.push_back({s + 1, 5.0 + s});
    recs.push_back({701, 7.5});
    TTrendModel m(TTrendKind::Hourly);
    m.Rebuild(*table(recs), "Flow Volume (m³)");
    const auto runs = m.Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].size(), 10u);
    EXPECT_EQ(runs[1].front().Position, 20);
    EXPECT_EQ(runs[1].front().X(), 21);
    EXPECT_EQ(runs[2].size(), 1u);
    EXPECT_EQ(runs[2][0].Position, 700);
    EXPECT_EQ(m.NewestPosition(), 700);
    const auto labels = m.AxisLabels();
    ASSERT_EQ(labels.size(), 17u); // 1, 48, ..., 768
    // The oldest record here is record 1, so each label's text equals its X.
    EXPECT_EQ(labels[1].X, 48);
    EXPECT_EQ(labels[1].Text, "48");
    EXPECT_EQ(labels.back().Text, "768");
    EXPECT_EQ(m.AxisXMin(), 0);
    EXPECT_EQ(m.AxisXMax(), 768);
}

TEST(TrendModel, ReadoutNamesRecordValueUnitAndTimeStamp)
{
    TTrendModel m(TTrendKind::Hourly);
    // The records wrap past 768 to 1, so the oldest is in slot 765 and record 1 is the newest, at
    // position 3.
    const auto t = table({{766, 1.5}, {767, 2.25}, {768, 3.125}, {1, 4.0}});
    m.Rebuild(*t, "Flow Volume (x1000 Std cf)");
    EXPECT_EQ(m.FirstSlot(), 765);
    EXPECT_EQ(m.NewestPosition(), 3);
    // The value keeps three decimals and is followed by the unit with no space between them.
    EXPECT_EQ(m.Readout(2, *t, "x1000 Std cf"),
              "(Rec 768: 3.125x1000 Std cf at 03/05/2010 02:00:00)");
    EXPECT_EQ(m.Readout(3, *t, "gal"), "(Rec 1: 4.000gal at 03/05/2010 03:00:00)");
    EXPECT_EQ(m.Readout(4, *t, "gal"), std::nullopt); // a gap
    EXPECT_EQ(m.Readout(-1, *t, "gal"), std::nullopt);
    // Nearest point by screen distance: x counts far more pixels per unit than y here.
    EXPECT_EQ(m.NearestPosition(3.2, 0, 2.0, 0.001), 2);
    // 300 lies far beyond every point, so the newest one, position 3, is the nearest.
    EXPECT_EQ(m.NearestPosition(300, 0, 2.0, 0.001), 3);
}

TEST(TrendModel, EdgeCasesOfValuesAndRecordNumbers)
{
    {
        // Ten records in the 384-slot daily ring leave slot 10 empty.
        SCOPED_TRACE("ten records: no point in the gap, circle on the last");
        std::vector<TRec> recs;
        for (int s = 0; s < 10; ++s)
            recs.push_back({s + 1, 100.0 + s});
        TTrendModel m(TTrendKind::Daily);
        m.Rebuild(*table(recs), "c");
        EXPECT_EQ(m.Runs().size(), 1u);
        EXPECT_EQ(m.NewestPosition(), 9);
        EXPECT_FALSE(m.Values()[10].has_value());
    }
    {
        SCOPED_TRACE("one record is both the oldest and the newest");
        TTrendModel m(TTrendKind::Daily);
        m.Rebuild(*table({{42, 1.0}}), "c");
        // Record 42 sits in slot 41, which is both the first and the last slot.
        EXPECT_EQ(m.FirstSlot(), 41);
        EXPECT_EQ(m.LastSlot(), 41);
        EXPECT_EQ(m.NewestPosition(), 0);
    }
    {
        SCOPED_TRACE("a flat trend gets a range around its value");
        TTrendModel m(TTrendKind::Daily);
        m.Rebuild(*table({{1, 500}, {2, 500}, {3, 500}}), "c");
        EXPECT_LT(m.AxisYMin(), 500);
        EXPECT_GT(m.AxisYMax(), 500);
        TTrendModel z(TTrendKind::Daily);
        z.Rebuild(*table({{1, 0}, {2, 0}}), "c");
        // With every value at zero the span is zero, and the range becomes -1 to 1.
        EXPECT_DOUBLE_EQ(z.AxisYMin(), -1);
        EXPECT_DOUBLE_EQ(z.AxisYMax(), 1);
    }
    {
        SCOPED_TRACE("NaN is drawn at zero; negatives are gaps; the sentinel stays off the axis");
        TTrendModel m(TTrendKind::Daily);
        m.Rebuild(*table({{1, std::nan("")}, {2, -5}, {3, 8}}), "c");
        ASSERT_TRUE(m.Values()[0].has_value());
        // The values left are 0 and 8, a span of 8, so the range is -0.2 to 8.4.
        EXPECT_EQ(*m.Values()[0], 0);
        EXPECT_FALSE(m.Values()[1].has_value());
        EXPECT_EQ(m.Runs().size(), 2u);
        EXPECT_DOUBLE_EQ(m.AxisYMin(), 0 - 8.0 / 40);
        EXPECT_DOUBLE_EQ(m.AxisYMax(), 8 + 8.0 / 20);
        TTrendModel neg(TTrendKind::Daily);
        neg.Rebuild(*table({{1, -1}, {2, -2}}), "c");
        EXPECT_FALSE(neg.HasPoints());
        // With only negative values there are no points, yet the Y range stays finite and small.
        EXPECT_LT(neg.AxisYMax(), 1e6);
    }
    {
        SCOPED_TRACE("record numbers outside the ring are skipped, the rest is drawn");
        TTrendModel m(TTrendKind::Daily);
        m.Rebuild(*table({{0, 1}, {385, 2}, {5, 3}, {6, 4}}), "c");
        // Records 0 and 385 lie outside 1-384, which leaves records 5 and 6 in slots 4 and 5.
        EXPECT_EQ(m.SkippedRecords(), 2);
        EXPECT_EQ(m.FirstSlot(), 4);
        EXPECT_EQ(m.LastSlot(), 5);
        EXPECT_EQ(m.Runs().size(), 1u);
    }
    {
        SCOPED_TRACE("an empty table keeps the count and the range of the last rebuild");
        TTrendModel m(TTrendKind::Daily);
        m.Rebuild(*table({{100, 1}, {101, 30}}), "c");
        const double lo = m.AxisYMin();
        // The rebuild with no rows keeps the old bottom title but takes the new left title.
        m.Rebuild(*table({}), "Flow Volume (L)");
        EXPECT_FALSE(m.HasPoints());
        EXPECT_EQ(m.BottomTitle(), "Log Record Number (starting at 100)");
        EXPECT_EQ(m.LeftTitle(), "Flow Volume (L)");
        EXPECT_EQ(m.AxisYMin(), lo);
        TTrendModel fresh(TTrendKind::Hourly);
        // Before any rebuild the hourly title names the whole ring; after an empty rebuild it
        // starts at 1.
        EXPECT_EQ(fresh.BottomTitle(), "Log Record Number (1-768)");
        fresh.Rebuild(*table({}), "c");
        EXPECT_EQ(fresh.BottomTitle(), "Log Record Number (starting at 1)");
    }
}

TEST(TrendModel, ValueFormatFollowsTheAxisRange)
{
    const std::pair<double, const char*> cases[] = {
        {10.5, "0"}, {10, "0.0"}, {1.5, "0.0"}, {1, "0.00"}, {0, "0.00"}};
    for (auto [range, format] : cases) {
        EXPECT_EQ(TTrendModel::ValueFormat(range), format) << range;
        EXPECT_EQ(TTrendModel::ValueDecimals(range),
                  QString(format).size() > 1 ? QString(format).size() - 2 : 0);
    }
}
