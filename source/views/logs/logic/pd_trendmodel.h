#pragma once
// The trend of a flow log: the flow volume of every record of the daily (384 slots) or hourly
// (768 slots) log table at its place in the device's log ring, oldest record first. The chart
// widgets only draw what this model says: the runs of points between gaps, the value-axis range
// and format, the bottom-axis labels, the two markers and the readout of a picked point.
//
// Position i (0 to slots - 1) holds ring slot (first slot + i) mod slots and is plotted at
// x = i + 1, so that the label at x names the record plotted there.
#include "pd_logrings.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TLogTable;

enum class TTrendKind { Daily, Hourly };

struct TTrendPoint
{
    int Position = 0; // 0 to slots - 1; plotted at x = Position + 1
    double Value = 0;
    double X() const { return Position + 1; }
};

struct TTrendLabel
{
    int X = 0;
    QString Text;
};

class TTrendModel
{
  public:
    explicit TTrendModel(TTrendKind kind);

    TTrendKind Kind() const { return FKind; }
    int Slots() const
    {
        return (FKind == TTrendKind::Daily ? DailyLogRing() : HourlyLogRing()).Slots();
    }
    // Labels every so many positions: 32 daily, 48 hourly.
    int LabelStep() const { return FKind == TTrendKind::Daily ? 32 : 48; }
    QString ChartTitle() const;
    // The bottom axis's fixed range: 1 to 384 daily, 0 to 768 hourly.
    int AxisXMin() const { return FKind == TTrendKind::Daily ? 1 : 0; }
    int AxisXMax() const { return Slots(); }

    // Rebuilds from the table (RECORD_NO, DATACONV_T1_ACTUAL, in list order); flowCaption is the
    // value axis's title. A record number outside 1 to slots is skipped (and counted); an empty
    // table leaves the points empty and the slots and the value range as they were.
    void Rebuild(const TLogTable& table, const QString& flowCaption);

    // Ring slots (RECORD_NO - 1) of the oldest and the newest record at the last rebuild.
    int FirstSlot() const { return FFirstSlot; }
    int LastSlot() const { return FLastSlot; }
    int SkippedRecords() const { return FSkipped; }
    // One value per position; none where the ring has no record (or a negative value).
    const std::vector<std::optional<double>>& Values() const { return FValues; }
    // The points between gaps, each run drawn as one line.
    std::vector<std::vector<TTrendPoint>> Runs() const;
    // The newest record's position: (last - first + slots) mod slots (the oldest is 0).
    int NewestPosition() const;
    bool HasPoints() const;

    double AxisYMin() const { return FAxisMin; }
    double AxisYMax() const { return FAxisMax; }
    // "0" when the range is above 10, "0.0" above 1, else "0.00"; and its decimals.
    static QString ValueFormat(double range);
    static int ValueDecimals(double range);
    QString LeftTitle() const { return FLeftTitle; }
    QString BottomTitle() const { return FBottomTitle; }

    // The bottom axis's labels: x = 1 and every multiple of the step up to the slots, each
    // naming the record at that place.
    std::vector<TTrendLabel> AxisLabels() const;
    // The record number the label at x shows: x + first slot, less slots when above them.
    QString LabelText(int x) const;

    // The position of the point nearest to (x, y) in the chart's scale, where one unit of x
    // counts xScale and one of y yScale (pixels per unit); none when the chart has no point.
    std::optional<int> NearestPosition(double x, double y, double xScale, double yScale) const;
    // "(Rec %d: %.3f%s at %s)" for the point at position: its record number, value, unit text
    // and the record's time stamp from the table; none when there is no point or no such record.
    std::optional<QString> Readout(int position, const TLogTable& table,
                                   const QString& unitText) const;
    int RecordNoAt(int position) const { return (FFirstSlot + position) % Slots() + 1; }

  private:
    TTrendKind FKind;
    int FFirstSlot = 0;
    int FLastSlot = 0;
    int FSkipped = 0;
    std::vector<std::optional<double>> FValues;
    double FAxisMin;
    double FAxisMax;
    QString FLeftTitle = QStringLiteral("Flow Volume");
    QString FBottomTitle;
};
