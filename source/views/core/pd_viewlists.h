#pragma once
// The item lists that the device view's pages, its summary, the log pages and the wizard share,
// and the texts built from the device's unit codes. Every lookup takes whatever index the device
// holds: an index outside its list gives the list's "others" text where the device view defines
// one, else the raw number, never a crash.
//
// Unit codes (volume 200;1030, rate 200;1032): bits 0-3 index the volume/rate unit list, bit 4
// is the x1000 flag, bit 5 the standard-volume flag (gas correction on). The standard-volume word
// is spelt differently in three places and each place keeps its own spelling: "std " in the
// summary texts, "Standard " in the page labels, "Std " in the log captions.
#include <QString>
#include <QStringList>
#include <optional>

namespace ViewLists {

// "12:00 AM", "1:00 AM" ... "11:00 PM" (24 items, index = contract hour).
const QStringList& ContractHours();
// "units", "gal", "bbl", "m³", "cf", "L": the volume and the rate unit lists (same items).
const QStringList& VolumeUnits();
const QStringList& RateUnits();
// "/sec", "/min", "/hr", "/day".
const QStringList& TimeBases();
// "Low (~20 mV)", "Med (~30 mV)", "High (~40 mV)"; amplifier setting n > 0 is item n - 1.
const QStringList& Sensitivities();
// "psi", "kPa", "MPa", "inH2O" (base, working and atmospheric pressure units).
const QStringList& PressureUnits();
// "°C", "°F", "K", "°R".
const QStringList& TemperatureUnits();
// "pulses/unit", "pulses/gal", "pulses/bbl", "pulses/m³", "pulses/cf", "pulses/L".
const QStringList& FactorUnits();

// Item index of list, or the raw number as text when the index is outside the list.
QString ItemOrRaw(const QStringList& list, int index);
// Item index of list, or others when the index is outside the list.
QString ItemOr(const QStringList& list, int index, const QString& others);
// The index when the list has it; nullopt otherwise (a combo box then shows the raw value).
std::optional<int> IndexInList(const QStringList& list, int index);

} // namespace ViewLists

// --- Unit codes ---
struct TUnitCode
{
    static constexpr int UnitMask = 0x0F;    // bits 0-3: the unit's index in its list
    static constexpr int X1000Bit = 0x10;    // bit 4
    static constexpr int StandardBit = 0x20; // bit 5: standard volume (gas correction on)
    static constexpr int CodeMask = 0x3F;    // every bit a unit code uses
    int Code = 0;
    int UnitIndex() const { return Code & UnitMask; }
    bool X1000() const { return (Code & X1000Bit) != 0; }
    bool Standard() const { return (Code & StandardBit) != 0; }
};

// The code a page stores: bits 0-3 := the picked unit index (kept from current when nothing was
// picked or the index does not fit four bits), bit 4 := x1000, every other bit kept from current.
int ComposeUnitCode(int current, std::optional<int> pickedIndex, bool x1000);

// The three spellings of the standard-volume word.
enum class TStdWord { Summary, PageLabel, LogCaption };
// "std ", "Standard " or "Std ".
QString StdWordText(TStdWord where);

// "x1000 " when x1000, then the standard word when standard, then the unit item (raw number when
// outside the list): the volume text (the summary's, the pulse-output label's).
QString VolumeUnitsText(int code, TStdWord where);
// The volume text followed by the time-base item ("/" and the raw number outside the list): the
// rate text of the summary and of the analog-output and turbine pages ("x1000 Standard m³/day").
QString RateUnitsText(int rateCode, int timeBase, TStdWord where);
// The same from parts: the turbine page builds it from its controls, the pulse-output page takes
// the x1000 flag and the standard flag from different codes.
QString UnitsText(bool x1000, bool standard, TStdWord where, const QString& unitItem,
                  const QString& timeBaseItem = {});
// "Flow Volume (x1000 Std m³)" of a volume code (blanks trimmed inside the brackets), or
// "Flow Volume" when the text inside would be empty.
QString FlowVolumeCaption(int volumeCode);

// The display's unit codes: bits 0-3 of a unit code as "OFF", "GAL", "BBL", "M3", "CF", "LIT"
// (others "OFF"); the time base as "SEC", "MIN", "HR", "DAY" (others "OFF").
QString DisplayUnitCode(int unitCode);
QString DisplayTimeBaseCode(int timeBase);
// The summary's factor-unit suffix: 1 " pulses/gal" ... 5 " pulses/L", otherwise empty.
QString FactorUnitSuffix(int factorUnits);

// --- Decimal counts (the "decimal location" variables beside edited float values) ---
// A device count for display: NaN or empty gives 0, anything else is clamped to 0..4.
int DisplayDecimals(std::optional<double> stored);
// Whether the stored count is one the pages may write back as it is (a number 0..4).
bool IsValidDecimals(std::optional<double> stored);
// The edit's display format: "0" for 0 decimals, else "0." and that many "0" (clamped to 0..4).
QString DecimalFormat(int decimals);
