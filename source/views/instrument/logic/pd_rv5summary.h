#pragma once
// The device view's main-screen summary: the forty texts the main-screen movie shows, computed
// from the register variable table. Each text is made on its own, so one value that cannot be
// shown (an erased register, a zero scale factor, an index outside its list, a total beyond 64
// bits) shows "***" in its own field while every other field still shows; a live tick never
// raises. Also the command texts that carry the summary and the clock to the movie.
#include "movie_interface_protocol.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the builder needs of the world: the data values of the register variable table by map
// and variable (no value for a missing row; an erased register reads as NaN), the device's time
// (computer time plus the clock offset), and the pixel width of one line of text in the summary
// font at a point size (the widgets measure; tests count characters).
struct TSummarySource
{
    std::function<std::optional<double>(int MapID, int VarID)> Value;
    QDateTime DeviceTime;
    std::function<int(const QString& line, int pointSize)> TextWidth;
};

// Fills every text by the movie's numbers (MovieInterface::TSummaryText); Stages (when given)
// gets the number of stages that ran without a failure.
MovieInterface::TSummaryTexts GenerateSummaryData(const TSummarySource& Source,
                                                  int* Stages = nullptr);

// Unread records of a ring of RingSize records from its head and tail pointers; nothing when a
// pointer lies outside the ring.
std::optional<int> UnreadCount(int Head, int Tail, int RingSize);
// The grand total's display digits from its shown number text ("1,234.5" gives "00012345");
// nothing when the digits do not make a 64-bit number.
std::optional<QString> TotalDisplayDigits(const QString& NumberText);
// The flow rate's display digits at Decimals ("012345", "OV RUN", "NAN"); nothing when the
// value is beyond a 64-bit integer.
std::optional<QString> RateDisplayDigits(double Rate, int Decimals);

// The pulse output's frequency text ("1.000 Hz", "10.000 Hz/caching", "NaN") for a scale factor
// with its volume unit code, the rate with its unit code and time base, and the pulse duration
// in units of 10 ms. Nothing when it cannot be computed (a zero duration or scale factor).
struct TPulseFrequencyInput
{
    double ScaleFactor = 0;
    int VolumeUnits = 0; // unit in bits 0-3, x1000 in bit 4
    int RateUnits = 0;
    int TimeBase = 0;
    int Duration = 0;
    double Rate = 0;
};
std::optional<QString> PulseOutputFrequency(const TPulseFrequencyInput& In);

// The largest point size from 14 down to 5 at which the widest line (lines split at CR) fits
// in Width pixels.
int FitFontSize(const QString& Text, int Width,
                const std::function<int(const QString& line, int pointSize)>& TextWidth);

// The device time as the movie and the summary show it: "mm/dd/yy hh:nn:ss AM/PM".
QString SummaryTimeText(const QDateTime& Time);

// The clock command to the movie, the device time in the summary's format.
QString ClockUpdateCommand(const QDateTime& DeviceTime);
