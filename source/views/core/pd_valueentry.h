#pragma once
// Values the device keeps as fixed-point numbers (K-factors, scale factors, output ranges): eight
// decimal digits with the point at one of five places, 0 to 4 decimals. The arithmetic of the
// value-entry dialog lives here, and the interface through which a page or the wizard runs it,
// so that logic and tests can put a scripted entry in its place.
#include <QtGlobal>

constexpr qint64 FloatEntryModulus = 100000000; // eight digits

// The digits the dialog opens with: round(value x 10^decimals), halves to the even neighbour, as
// a 64-bit integer, then its last eight digits. A value the digits cannot show (NaN, an erased
// register; a negative; an infinity or a value beyond 64 bits) opens at 0. Decimals are clamped
// to 0..4.
qint64 FloatEntryDigits(int decimals, double value);
// The value of eight digits with decimals (clamped to 0..4): digits / 10^decimals.
double FloatEntryValue(qint64 digits, int decimals);
// 10^decimals for decimals 0..4 (clamped).
qint64 FloatEntryScale(int decimals);

class IValueEntry
{
  public:
    virtual ~IValueEntry() = default;
    // Opens on value with decimals; true on OK.
    virtual bool Execute(int Decimals, double Value) = 0;
    // After Execute: the decimals and the value entered.
    virtual int Decimals() const = 0;
    virtual double Value() const = 0;
};
