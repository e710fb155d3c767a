/*
 * Checks and formats the output test pages' values. The current is formatted in the C locale, so
 * its decimal point is "." whatever the system locale.
 */
#include "pc_OutputTest.h"

#include "pc_NumberText.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

std::optional<int> ParseTestPulseCount(const QString& text)
{
    return ParseIntegerText(text, 0, MaxTestPulseCount);
}

bool IsTestCurrent(double mA)
{
    return mA >= MinTestCurrent && mA <= MaxTestCurrent;
}

double LimitTestCurrent(double mA)
{
    if (std::isnan(mA))
        return MinTestCurrent;
    return std::clamp(mA, MinTestCurrent, MaxTestCurrent);
}

QString TestCurrentText(double mA)
{
    return QLocale::c().toString(mA, 'f', 3);
}

QString PulseCountText(int count)
{
    return QString::number(count);
}
