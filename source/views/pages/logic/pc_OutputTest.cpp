#include "pc_OutputTest.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

std::optional<int> ParseTestPulseCount(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    const qint64 n = t.toLongLong();
    if (n > MaxTestPulseCount)
        return std::nullopt;
    return int(n);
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
