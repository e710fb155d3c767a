#pragma once
// The output test pages without widgets: what a test value may be, and how a read-back shows.
// The pulse accumulator is a single, so counts above 2^24 would not be stored exactly.
#include <QString>
#include <optional>

constexpr int MaxTestPulseCount = 16777216; // 2^24
constexpr double MinTestCurrent = 4.0;
constexpr double MaxTestCurrent = 20.0;

inline const QString PulseCountMsg = QStringLiteral(
    "Invalid Data Value!\rThe pulse count must be a whole number from 0 to 16777216.");
inline const QString TestCurrentMsg =
    QStringLiteral("Invalid Data Value!\rThe output current must be between 4.000 and 20.000 mA.");

// A pulse count as typed: digits only (C locale, no sign, no point), 0 to 16777216.
std::optional<int> ParseTestPulseCount(const QString& text);
// A test current 4.000 to 20.000 mA (NaN refused).
bool IsTestCurrent(double mA);
// A current read from the device limited to 4..20 (an idle output reads below 4); NaN shows 4.
double LimitTestCurrent(double mA);
// "0.000" and "0".
QString TestCurrentText(double mA);
QString PulseCountText(int count);
