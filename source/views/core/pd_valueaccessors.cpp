/*
 * Reads and stores register variables of the tier's data store by map and variable ID. A shared
 * lookup returns a row's data or shadow value. The integer and float getters differ only in how
 * they treat a missing, NaN or oversized value: integers raise, floats trace and pass NaN on, and
 * the Try and Lookup forms return nullopt. Stores change only the table, and the two map-range
 * writes send a range only when it changed or is forced.
 */
#include "pd_valueaccessors.h"

#include "Exceptions.h"
#include "Format.h"
#include "Trace.h"
#include "pd_devchars.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

enum class TWhich { Data, Shadow };

std::optional<double> lookup(const TDataStore& store, int MapID, int VarID, TWhich which)
{
    const TRegisterVariable* row = store.Find(MapID, VarID);
    if (!row)
        return std::nullopt;
    return which == TWhich::Data ? row->DataValue : row->ShadowValue;
}

std::optional<int> roundedInt(const std::optional<double>& v)
{
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    const double r = std::nearbyint(*v);
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(r);
}

int getInt(const TDataStore& store, int MapID, int VarID, TWhich which)
{
    const std::optional<double> v = lookup(store, MapID, VarID, which);
    // A missing row or value raises EConvertError; a present value that does not round into an int
    // raises ERangeError.
    if (!v)
        throw EConvertError(Format(QStringLiteral("No value for %d;%d"), MapID, VarID));
    if (auto i = roundedInt(v))
        return *i;
    throw ERangeError(QStringLiteral("Range check error"));
}

float getFloat(const TDataStore& store, int MapID, int VarID, TWhich which)
{
    const std::optional<double> v = lookup(store, MapID, VarID, which);
    // A missing value becomes NaN, so it is traced and returned like a stored NaN.
    const float f = v ? float(*v) : std::numeric_limits<float>::quiet_NaN();
    if (std::isnan(f))
        Trace::Send(Format(QStringLiteral("Get NAN: %d, %d"), MapID, VarID));
    return f;
}

} // namespace

int TValueAccessors::GetIntValue(int MapID, int VarID) const
{
    return getInt(FTier.FDataStore, MapID, VarID, TWhich::Data);
}

std::optional<int> TValueAccessors::TryGetIntValue(int MapID, int VarID) const
{
    return roundedInt(lookup(FTier.FDataStore, MapID, VarID, TWhich::Data));
}

float TValueAccessors::GetFloatValue(int MapID, int VarID) const
{
    return getFloat(FTier.FDataStore, MapID, VarID, TWhich::Data);
}

bool TValueAccessors::PutIntValue(int MapID, int VarID, int Value)
{
    return FTier.FDataStore.SetValue(MapID, VarID, double(Value));
}

bool TValueAccessors::PutFloatValue(int MapID, int VarID, float Value)
{
    // Checks the row first, so a NaN for a nonexistent row is neither traced nor stored.
    if (!FTier.FDataStore.Find(MapID, VarID))
        return false;
    if (std::isnan(Value))
        Trace::Send(Format(QStringLiteral("Put NAN: %d, %d"), MapID, VarID));
    return FTier.FDataStore.SetValue(MapID, VarID, double(Value));
}

int TValueAccessors::GetShadowIntValue(int MapID, int VarID) const
{
    return getInt(FTier.FDataStore, MapID, VarID, TWhich::Shadow);
}

float TValueAccessors::GetShadowFloatValue(int MapID, int VarID) const
{
    return getFloat(FTier.FDataStore, MapID, VarID, TWhich::Shadow);
}

std::optional<double> TValueAccessors::LookupValue(int MapID, int VarID) const
{
    return lookup(FTier.FDataStore, MapID, VarID, TWhich::Data);
}

std::optional<double> TValueAccessors::LookupShadowValue(int MapID, int VarID) const
{
    return lookup(FTier.FDataStore, MapID, VarID, TWhich::Shadow);
}

const TRegisterVariable* TValueAccessors::Find(int MapID, int VarID) const
{
    return FTier.FDataStore.Find(MapID, VarID);
}

bool TValueAccessors::PutStrValue(int MapID, int VarID, const QString& Value)
{
    return FTier.FDataStore.SetStrValue(MapID, VarID, Value);
}

bool TValueAccessors::WriteMapRangeIfChanged(int MapID, bool Force)
{
    // Force skips the change check and writes the whole range.
    if (Force || FTier.IsChanged_MapRange(MapID)) {
        FTier.Write_MapRange(MapID);
        return true;
    }
    Trace::Send(QStringLiteral("* No changes to write *"));
    return false;
}

bool TValueAccessors::WriteMapRangeEEPROMIfChanged(int MapID, bool Force)
{
    if (Force || FTier.IsChanged_MapRange(MapID)) {
        FTier.Write_MapRangeEEPROM(MapID);
        return true;
    }
    Trace::Send(QStringLiteral("* No changes to write *"));
    return false;
}

QByteArray TValueAccessors::ReadConfigText(int MapID, int VarID, int Length) const
{
    // 65 bytes, so even 64 copied characters leave a terminating zero at the end.
    QByteArray buffer(65, '\0');
    const std::optional<QString> text = FTier.FDataStore.LookupStrValue(MapID, VarID);
    if (!text)
        return buffer;
    // Copies at most Length characters (clamped to 0..64) and no more than the text holds: text
    // "AB" with Length 10 fills bytes 0 and 1, and the rest stay zero.
    const int n = std::min<qsizetype>(std::clamp(Length, 0, 64), text->size());
    for (int i = 0; i < n; ++i) {
        // A character without a device byte becomes 0.
        const std::uint8_t byte = DeviceByteFromChar(text->at(i)).value_or(0);
        buffer[i] = byte == 0xFF ? '\0' : char(byte);
    }
    return buffer;
}
