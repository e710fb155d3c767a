/*
 * Builds the typical K-factor dialog's rows from a fixed table of meter sizes and reads a chosen
 * row back. The rows are ';'-joined text, and FactorForUnits and DecimalsForUnits parse one field
 * of a row in the C locale.
 */
#include "pd_typicalkfactors.h"

#include "pd_conversions.h"

#include <QLocale>
#include <QStringList>

namespace {

const TTypicalKFactor kFactors[TypicalKFactorCount] = {
    {"3/8\"", 22000}, {"1/2\"", 14500}, {"3/4\"", 2950}, {"7/8\"", 2350},
    {"1\"", 900},     {"1 1/2\"", 325}, {"2\"", 55},     {"3\"", 57},
    {"4\"", 30},      {"6\"", 7},       {"8\"", 3},
};

// A missing or unparseable field gives 0. The C locale matches the '.' the rows were formatted
// with.
double fieldValue(const QString& row, int field)
{
    const QStringList fields = row.split(u';');
    if (field >= fields.size())
        return 0;
    bool ok = false;
    const double v = QLocale::c().toDouble(fields.at(field), &ok);
    return ok ? v : 0;
}

} // namespace

const TTypicalKFactor* TypicalKFactors()
{
    return kFactors;
}

int TypicalKFactorDecimals(double x)
{
    // Eight significant digits: 3875.5 gets 4 decimals (3875.5000), 55000 gets 3 (55000.000).
    if (x < 10000)
        return 4;
    if (x < 100000)
        return 3;
    if (x < 1000000)
        return 2;
    if (x < 10000000)
        return 1;
    return 0;
}

QString FormatTypicalKFactor(double x)
{
    return QLocale::c().toString(x, 'f', TypicalKFactorDecimals(x));
}

QString TypicalKFactorRow(int i)
{
    // An index outside 0..10 is clamped to the nearest end rather than read past the table.
    const TTypicalKFactor& k = kFactors[qBound(0, i, TypicalKFactorCount - 1)];
    const double p = k.PulsesPerGallon;
    return QStringLiteral("%1;%2;%3;%4;%5;%6")
        .arg(QString::fromUtf8(k.Size))
        .arg(k.PulsesPerGallon)
        .arg(FormatTypicalKFactor(p / GallonsToBarrels(1.0)))
        .arg(FormatTypicalKFactor(p / GallonsToCubicMeters(1.0)))
        .arg(FormatTypicalKFactor(p / GallonsToCubicFeet(1.0)))
        .arg(FormatTypicalKFactor(p / GallonsToLiters(1.0)));
}

QStringList TypicalKFactorRows()
{
    QStringList rows;
    for (int i = 0; i < TypicalKFactorCount; ++i)
        rows << TypicalKFactorRow(i);
    return rows;
}

double FactorForUnits(const QString& row, int U)
{
    return fieldValue(row, U >= 1 && U <= 5 ? U : 1);
}

int DecimalsForUnits(const QString& row, int U)
{
    // The pulses/gal field is a whole number, so U 0 and 1 take no decimals.
    if (U < 2 || U > 5)
        return 0;
    return TypicalKFactorDecimals(fieldValue(row, U));
}
