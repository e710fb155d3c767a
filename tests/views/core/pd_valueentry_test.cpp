// The value-entry arithmetic and the typical K-factor table.
#include "pd_typicalkfactors.h"
#include "pd_valueentry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// FloatEntryDigits scales the value by 10^decimals, rounds halves to even and keeps only the last
// eight digits. Negatives, NaN, infinities and values beyond 64 bits give 0. FloatEntryValue
// divides the digits back by 10^decimals. Decimals are clamped to 0..4.
TEST(ValueEntry, DigitsAndValues)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        int decimals;
        double value;
        qint64 digits;
        double result;
    };
    // Worked case: 4294967296.12345 with 4 decimals is 42949672961234.5 after scaling. The half
    // goes to the even 42949672961234, whose last eight digits, 72961234, read back as 7296.1234.
    const Case cases[] = {
        {2, 123.456, 12346, 123.46},
        {0, 123456789, 23456789, 23456789},
        {4, 1.2345, 12345, 1.2345},
        {0, 0.5, 0, 0}, // halves to even
        {0, 1.5, 2, 2},
        {3, 850.25, 850250, 850.25},
        {4, 9999.99995, 0, 0}, // rounds up to 10^8: only the last eight digits stay
        {0, 99999999.4, 99999999, 99999999},
        {1, 3e9, 0, 0},                             // beyond 32 bits: 64-bit arithmetic
        {4, 4294967296.12345, 72961234, 7296.1234}, // 2^32 with decimals
        {0, 9.3e18, 0, 0},                          // beyond 64 bits
        {2, std::nan(""), 0, 0},                    // an erased register
        {2, -5.25, 0, 0},
        {2, -0.0, 0, 0},
        {2, inf, 0, 0},
        {2, -inf, 0, 0},
        {7, 1.23456, 12346, 1.2346}, // decimals clamped to 4
        {-3, 12.7, 13, 13},          // and to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimals << " " << c.value);
        // The digits are passed back through FloatEntryValue, so each case also checks the round
        // trip with the same clamped decimals.
        const qint64 digits = FloatEntryDigits(c.decimals, c.value);
        EXPECT_EQ(digits, c.digits);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, which covers the inexact decimal
        // fractions such as 123.46.
        EXPECT_DOUBLE_EQ(FloatEntryValue(digits, c.decimals), c.result);
    }
    // Moving the point changes the value, not the digits.
    EXPECT_DOUBLE_EQ(FloatEntryValue(12345, 4), 1.2345);
    EXPECT_DOUBLE_EQ(FloatEntryValue(12345, 0), 12345);
    // The largest entry at four decimals is eight nines, 9999.9999.
    EXPECT_DOUBLE_EQ(FloatEntryValue(99999999, 4), 9999.9999);
}

// Pins every cell of the eleven rows. Each row is a pipe size followed by five semicolon-separated
// factors, each written with its own number of decimals.
TEST(TypicalKFactors, EveryCellOfTheTable)
{
    const QStringList expected = {
        QStringLiteral("3/8\";22000;924000.00;5811785.2;164571.43;5811.7852"),
        QStringLiteral("1/2\";14500;609000.00;3830494.8;108467.53;3830.4948"),
        QStringLiteral("3/4\";2950;123900.00;779307.55;22067.532;779.3076"),
        QStringLiteral("7/8\";2350;98700.000;620804.32;17579.221;620.8043"),
        QStringLiteral("1\";900;37800.000;237754.85;6732.4675;237.7548"),
        QStringLiteral("1 1/2\";325;13650.000;85855.917;2431.1688;85.8559"),
        QStringLiteral("2\";55;2310.0000;14529.463;411.4286;14.5295"),
        QStringLiteral("3\";57;2394.0000;15057.807;426.3896;15.0578"),
        QStringLiteral("4\";30;1260.0000;7925.1616;224.4156;7.9252"),
        QStringLiteral("6\";7;294.0000;1849.2044;52.3636;1.8492"),
        QStringLiteral("8\";3;126.0000;792.5162;22.4416;0.7925"),
    };
    EXPECT_EQ(TypicalKFactorRows(), expected);
}

// FactorForUnits reads the factor column that the unit index selects, and DecimalsForUnits counts
// the digits after that column's point. Units 0 and 1, and indexes outside the list such as 6 and
// -1, all use the first factor. For example, unit 2 of row 3 is "98700.000", so it gives 3
// decimals. An empty row gives factor 0 with 4 decimals, and a row without that column gives 0 and
// 0.
TEST(TypicalKFactors, FactorAndDecimalsForEachUnit)
{
    const QString first = TypicalKFactorRow(0);
    const QString last = TypicalKFactorRow(10);
    struct Case
    {
        QString row;
        int unit;
        double factor;
        int decimals;
    };
    const Case cases[] = {
        {first, 0, 22000, 0},
        {first, 1, 22000, 0},
        {first, 2, 924000, 2},
        {first, 3, 5811785.2, 1},
        {first, 4, 164571.43, 2},
        {first, 5, 5811.7852, 4},
        {last, 5, 0.7925, 4},
        {last, 3, 792.5162, 4},
        {TypicalKFactorRow(3), 2, 98700, 3},
        {first, 6, 22000, 0},
        {first, -1, 22000, 0}, // outside the unit list: pulses/unit
        {QString(), 2, 0, 4},
        {QStringLiteral("1\";x"), 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row.toStdString() << " U=" << c.unit);
        EXPECT_DOUBLE_EQ(FactorForUnits(c.row, c.unit), c.factor);
        EXPECT_EQ(DecimalsForUnits(c.row, c.unit), c.decimals);
    }
}
