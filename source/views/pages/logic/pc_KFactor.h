#pragma once
// The K-factor page without widgets: the multipoint table (2 to 12 frequency/factor points) with
// its sort and its validation, the factor type the device holds, the change detection that
// offers a backup before new settings go out, and the date and time of that backup in the
// device (floats holding MMDDYY and HHNNSS).
#include "pd_middle_rv5_regmaps.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>

class TValueAccessors;

constexpr int KFactorRowCount = 12;

// One row of the table; NaN stands for a blank cell.
struct TKFactorPoint
{
    double Frequency = 0;
    double Factor = 0;
};
using TKFactorRows = std::array<TKFactorPoint, KFactorRowCount>;

// The highest frequency whose sort key, round(frequency x 1000000), fits a 64-bit integer.
constexpr double MaxMultipointFrequency = 9.2e12;

// The first points rows sorted by frequency (by the key round(frequency x 1000000), so frequencies
// less than half a millionth of a hertz apart keep their order); rows points to 11 become 0.
// points is clamped to 2..12.
TKFactorRows SortMultipointEntries(const TKFactorRows& rows, int points);

inline const QString LinearFactorMsg =
    QStringLiteral("Invalid Data Value!\rK-factor must greater than zero.");
inline const QString MultipointFactorMsg = QStringLiteral(
    "Invalid Data Value!\rAll K-factors in multipoint mode must be greater than zero.");
inline const QString MultipointFrequencyMsg =
    QStringLiteral("Invalid Data Value!\rAll frequencies in multipoint mode must be unique.");
// A blank frequency, or one whose sort key would not fit: not a frequency the table can sort.
inline const QString FrequencyRangeMsg =
    QStringLiteral("Invalid Data Value!\rAll frequencies in multipoint mode must lie between 0 and "
                   "9200000000000 Hz.");
// A factor the device's single cannot hold.
inline const QString FactorRangeMsg =
    QStringLiteral("Invalid Data Value!\rK-factor is too large for the device.");
inline const QString FactorTypeMsg = QStringLiteral(
    "Invalid Data Value!\rThe device holds the K-factor type %1; it must be 1 to 12.");

// Which cell a failed rule focuses.
struct TKFactorFault
{
    enum TCell { Linear, Frequency, Factor };
    QString Message;
    TCell Cell = Linear;
    int Row = 0;
};

// The page's K-factor rules in their order. Linear: the factor > 0. Multipoint, for each row i of
// the first points rows: its factor > 0 (and finite as a single), its frequency a number from 0
// to MaxMultipointFrequency, then no other row j with the same frequency (as the device stores
// it, a single), which focuses row j's frequency.
std::optional<TKFactorFault> CheckKFactors(bool linear, double linearFactor,
                                           const TKFactorRows& rows, int points);

// The number of rows in use of a factor type: 1 for linear, 2..12 for multipoint; nullopt for
// a type the page cannot show (outside 1 to 12, NaN).
std::optional<int> KFactorPointCount(std::optional<double> factorType);

// Where a set of K-factor registers lies: the settings themselves or their backup.
struct TKFactorRegisters
{
    TRegVar FactorType, FactorUnits, FactorDecimal, Frequency1, Factor1;
};
inline constexpr TKFactorRegisters KFactorSettingsRegisters{
    rvT1FactorType, rvT1FactorUnits, rvT1FactorDecimal, rvT1Frequency1, rvT1Factor1};
inline constexpr TKFactorRegisters KFactorBackupRegisters{rvBackupFactorType, rvBackupFactorUnits,
                                                          rvBackupFactorDecimal, rvBackupFrequency1,
                                                          rvBackupFactor1};

// A set of K-factor registers as the page shows it.
struct TKFactorShown
{
    int Points = 1;           // 1 linear, else 2..12
    std::optional<int> Units; // the factor unit code; none when the table has no number
    int Decimals = 0;         // of the linear factor, 0..4
    double LinearFactor = 0;  // factor 1
    TKFactorRows Rows{};      // the first Points rows; the others 0
};

// A set as the table holds it. EConvertError (FactorTypeMsg) when its factor type is one the
// page cannot show: nothing of it is shown then.
TKFactorShown ReadKFactors(const TValueAccessors& values, const TKFactorRegisters& registers);

// Whether the settings as the device holds them (their shadow values: type, units, decimals, the
// linear factor and the rows in use) are numbers. Erased memory is not worth a backup: it would
// overwrite a sound one.
bool KFactorBackupSourcesValid(const TValueAccessors& values);

// True when the K-factor settings of map 201 (type, units, then the linear factor, or the first
// points frequency/factor pairs) differ from what the device holds (a NaN on either side counts
// as equal). The first difference is traced "K-factor diff - Addr:%d, Old:%s, New:%s".
bool DetectKFactorChanges(const TValueAccessors& values, int points);

// --- Backup date ---
struct TKFactorBackupStamp
{
    int Date = 0; // MMDDYY
    int Time = 0; // HHNNSS, 24-hour
};
TKFactorBackupStamp KFactorBackupStamp(const QDateTime& now);
// "mm/dd/yyyy hh:nn AM/PM".
QString KFactorBackupTimeText(const QDateTime& moment);
inline const QString NoBackupText = QStringLiteral("< none >");
// The label's text of the stored date and time; "< none >" when the date is NaN or the pair is
// not a moment (traced).
QString KFactorBackupText(float date, float time);
