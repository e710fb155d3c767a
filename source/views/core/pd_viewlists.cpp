/*
 * Supplies the fixed lists the views' combo boxes and labels use, and builds unit texts and
 * display codes from the device's unit and time-base codes. Each list is a function-local static
 * built once, so the returned references stay valid for the program's life. Out-of-range indexes
 * get a fallback text from ItemOr instead of an exception. The composing functions read a unit
 * code through TUnitCode's index, standard and x1000 parts.
 */
#include "pd_viewlists.h"

#include <algorithm>
#include <cmath>

namespace ViewLists {

const QStringList& ContractHours()
{
    static const QStringList list = [] {
        QStringList l;
        // Twelve-hour captions: hour 0 is "12:00 AM", 12 is "12:00 PM" and 13 is "1:00 PM".
        for (int h = 0; h < 24; ++h)
            l << QStringLiteral("%1:00 %2")
                     .arg(h % 12 == 0 ? 12 : h % 12)
                     .arg(h < 12 ? u"AM" : u"PM");
        return l;
    }();
    return list;
}

const QStringList& VolumeUnits()
{
    static const QStringList list = {QStringLiteral("units"), QStringLiteral("gal"),
                                     QStringLiteral("bbl"),   QStringLiteral("m\u00B3"),
                                     QStringLiteral("cf"),    QStringLiteral("L")};
    return list;
}

const QStringList& RateUnits()
{
    // Rate units share the volume list, so the two stay in the same order.
    return VolumeUnits();
}

const QStringList& TimeBases()
{
    static const QStringList list = {QStringLiteral("/sec"), QStringLiteral("/min"),
                                     QStringLiteral("/hr"), QStringLiteral("/day")};
    return list;
}

const QStringList& Sensitivities()
{
    static const QStringList list = {QStringLiteral("Low (~20 mV)"), QStringLiteral("Med (~30 mV)"),
                                     QStringLiteral("High (~40 mV)")};
    return list;
}

const QStringList& PressureUnits()
{
    static const QStringList list = {QStringLiteral("psi"), QStringLiteral("kPa"),
                                     QStringLiteral("MPa"), QStringLiteral("inH2O")};
    return list;
}

const QStringList& TemperatureUnits()
{
    static const QStringList list = {QStringLiteral("\u00B0C"), QStringLiteral("\u00B0F"),
                                     QStringLiteral("K"), QStringLiteral("\u00B0R")};
    return list;
}

const QStringList& FactorUnits()
{
    static const QStringList list = {
        QStringLiteral("pulses/unit"), QStringLiteral("pulses/gal"),
        QStringLiteral("pulses/bbl"),  QStringLiteral("pulses/m\u00B3"),
        QStringLiteral("pulses/cf"),   QStringLiteral("pulses/L")};
    return list;
}

QString ItemOrRaw(const QStringList& list, int index)
{
    // An index outside the list shows as its own number, so 9 shows as "9".
    return ItemOr(list, index, QString::number(index));
}

QString ItemOr(const QStringList& list, int index, const QString& others)
{
    return index >= 0 && index < list.size() ? list.at(index) : others;
}

std::optional<int> IndexInList(const QStringList& list, int index)
{
    if (index >= 0 && index < list.size())
        return index;
    return std::nullopt;
}

} // namespace ViewLists

int ComposeUnitCode(int current, std::optional<int> pickedIndex, bool x1000)
{
    // The x1000 bit is cleared first and set again only from the x1000 argument. The unit bits
    // change only for a picked index from 0 to UnitMask, and every other bit of current is kept.
    int code = current & ~TUnitCode::X1000Bit;
    if (pickedIndex && *pickedIndex >= 0 && *pickedIndex <= TUnitCode::UnitMask)
        code = (code & ~TUnitCode::UnitMask) | *pickedIndex;
    return x1000 ? code | TUnitCode::X1000Bit : code;
}

QString StdWordText(TStdWord where)
{
    switch (where) {
    case TStdWord::Summary:
        return QStringLiteral("std ");
    case TStdWord::PageLabel:
        return QStringLiteral("Standard ");
    case TStdWord::LogCaption:
        return QStringLiteral("Std ");
    }
    // A value outside the enumeration gives no word.
    return {};
}

QString UnitsText(bool x1000, bool standard, TStdWord where, const QString& unitItem,
                  const QString& timeBaseItem)
{
    // The parts come in a fixed order: x1000, the standard word, the unit, then the time base, as
    // in "x1000 std gal/min" for the summary.
    return (x1000 ? QStringLiteral("x1000 ") : QString()) +
           (standard ? StdWordText(where) : QString()) + unitItem + timeBaseItem;
}

QString VolumeUnitsText(int code, TStdWord where)
{
    const TUnitCode c{code};
    return UnitsText(c.X1000(), c.Standard(), where,
                     ViewLists::ItemOrRaw(ViewLists::VolumeUnits(), c.UnitIndex()));
}

QString RateUnitsText(int rateCode, int timeBase, TStdWord where)
{
    const TUnitCode c{rateCode};
    return UnitsText(
        c.X1000(), c.Standard(), where, ViewLists::ItemOrRaw(ViewLists::RateUnits(), c.UnitIndex()),
        // A time base outside its list still reads as one: "/7".
        ViewLists::ItemOr(ViewLists::TimeBases(), timeBase, u'/' + QString::number(timeBase)));
}

QString FlowVolumeCaption(int volumeCode)
{
    // Leading and trailing spaces are trimmed; an empty result gives the caption without
    // parentheses.
    const QString t = VolumeUnitsText(volumeCode, TStdWord::LogCaption).trimmed();
    return t.isEmpty() ? QStringLiteral("Flow Volume") : QStringLiteral("Flow Volume (%1)").arg(t);
}

QString DisplayUnitCode(int unitCode)
{
    static const QStringList codes = {QStringLiteral("OFF"), QStringLiteral("GAL"),
                                      QStringLiteral("BBL"), QStringLiteral("M3"),
                                      QStringLiteral("CF"),  QStringLiteral("LIT")};
    // A unit index outside the six codes shows as "OFF", as index 0 does.
    return ViewLists::ItemOr(codes, TUnitCode{unitCode}.UnitIndex(), QStringLiteral("OFF"));
}

QString DisplayTimeBaseCode(int timeBase)
{
    static const QStringList codes = {QStringLiteral("SEC"), QStringLiteral("MIN"),
                                      QStringLiteral("HR"), QStringLiteral("DAY")};
    // A time base outside the four codes shows as "OFF".
    return ViewLists::ItemOr(codes, timeBase, QStringLiteral("OFF"));
}

QString FactorUnitSuffix(int factorUnits)
{
    // Unit 0 (pulses/unit) and out-of-range units get no suffix; 3 gives " pulses/m³".
    if (factorUnits < 1 || factorUnits > 5)
        return {};
    return u' ' + ViewLists::FactorUnits().at(factorUnits);
}

int DisplayDecimals(std::optional<double> stored)
{
    if (!stored || std::isnan(*stored))
        return 0;
    // Rounds to nearest, then clamps: 2.5 gives 2, 7 gives 4 and -1 gives 0; a missing value or
    // NaN gives 0.
    return int(std::clamp(std::nearbyint(*stored), 0.0, 4.0));
}

bool IsValidDecimals(std::optional<double> stored)
{
    // Unlike DisplayDecimals, nothing is rounded: only a whole number from 0 to 4 passes, so 2.5
    // fails.
    return stored && !std::isnan(*stored) && *stored >= 0 && *stored <= 4 &&
           *stored == std::trunc(*stored);
}

QString DecimalFormat(int decimals)
{
    const int d = std::clamp(decimals, 0, 4);
    // 3 gives "0.000" and 0 gives "0"; out-of-range decimals are clamped first.
    return d == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(d, u'0');
}
