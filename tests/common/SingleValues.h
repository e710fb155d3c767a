#pragma once
// Singles as a device holds them, each with the decimal it stands for: the shortest text that
// reads back as the same single and the double nearest that text. Widening the fractional ones
// to a double gives another number (0.800000011920929 for 0.8); the whole one is exact either way.
#include <QString>

struct TSingleValue
{
    float Single;
    double Decimal;
    const char* Text;
};

inline constexpr TSingleValue kSingleValues[] = {
    {0.8f, 0.8, "0.8"},     {123.4567f, 123.4567, "123.4567"},
    {1e-7f, 1e-7, "1e-07"}, {16777216.0f, 16777216.0, "16777216"},
    {-0.3f, -0.3, "-0.3"},
};

// A double's seventeen significant digits, which tell any two apart: compared as texts, a
// failure shows 0.80000001192092896 against 0.80000000000000004 instead of 0.8 against 0.8.
inline QString AllDigits(double value)
{
    return QString::number(value, 'g', 17);
}
