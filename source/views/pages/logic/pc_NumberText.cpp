#include "pc_NumberText.h"

#include <cmath>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<double> ParseDecimalText(const QString& text, bool allowNegative)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (allowNegative && i < t.size() && t[i] == u'-')
        ++i;
    int digits = 0, points = 0;
    for (; i < t.size(); ++i) {
        // A second "." makes the prefix-incremented count 2, which fails the test and falls
        // through to the rejection. A minus anywhere past the first character is rejected the same
        // way.
        if (isAsciiDigit(t[i]))
            ++digits;
        else if (t[i] == u'.' && ++points == 1)
            continue;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok); // QString::toDouble is locale-independent
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value == 0 ? 0.0 : value; // no "-0"
}

std::optional<int> ParseIntegerText(const QString& text, int minimum, int maximum)
{
    const QString t = text.trimmed();
    // More than ten characters are refused before conversion. Ten digits still fit a qint64, so
    // toLongLong stays in range and the bounds decide.
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    for (QChar c : t)
        if (!isAsciiDigit(c))
            return std::nullopt;
    const qint64 value = t.toLongLong();
    if (value < minimum || value > maximum)
        return std::nullopt;
    return int(value);
}

QString InvalidFieldMessage(const QString& caption, const QString& accepts)
{
    return InvalidDataValueText + u'\r' + caption + QStringLiteral(": ") + accepts;
}

QString WholeNumberAccepts(int minimum, int maximum)
{
    return QStringLiteral("a whole number from %1 to %2.").arg(minimum).arg(maximum);
}
