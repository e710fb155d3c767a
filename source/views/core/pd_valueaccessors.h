#pragma once
// The value accessors of the views: one register variable of the middle tier's table
// (FDataStore), found by "MapID;VarID", read or stored as an integer or a float, and the map-range
// writes that go out only when the user changed something. The device view's pages, its summary,
// the log pages and the wizard all read and store their values through these.
//
// Reads never touch the device: Read_MapRange fills the table first. Stores change only the
// table's data value; the page's PutDeviceData writes the ranges.
#include "pd_middle_rv5_regmaps.h"
#include "pd_middletier.h"

#include <QByteArray>
#include <optional>

class TValueAccessors
{
  public:
    explicit TValueAccessors(TMiddleTier& tier) : FTier(tier) {}

    // DataValue rounded to an integer, halves to the even neighbour. ERangeError when it is NaN
    // or does not fit 32 bits, EConvertError when the row or its value is missing. Callers that
    // show the value on every live tick use TryGetIntValue and show "***" instead.
    int GetIntValue(int MapID, int VarID) const;
    // The same without raising: nullopt where GetIntValue raises.
    std::optional<int> TryGetIntValue(int MapID, int VarID) const;
    // DataValue as a single; a NaN (also a missing row or value) is traced "Get NAN: %d, %d" and
    // returned.
    float GetFloatValue(int MapID, int VarID) const;
    // False when the row does not exist; else DataValue := Value.
    bool PutIntValue(int MapID, int VarID, int Value);
    // As PutIntValue; a NaN is traced "Put NAN: %d, %d" and stored all the same.
    bool PutFloatValue(int MapID, int VarID, float Value);
    // The same by a named register variable.
    int GetIntValue(TRegVar Var) const { return GetIntValue(Var.MapID, Var.VarID); }
    std::optional<int> TryGetIntValue(TRegVar Var) const
    {
        return TryGetIntValue(Var.MapID, Var.VarID);
    }
    float GetFloatValue(TRegVar Var) const { return GetFloatValue(Var.MapID, Var.VarID); }
    bool PutIntValue(TRegVar Var, int Value) { return PutIntValue(Var.MapID, Var.VarID, Value); }
    bool PutFloatValue(TRegVar Var, float Value)
    {
        return PutFloatValue(Var.MapID, Var.VarID, Value);
    }
    // As the two getters on ShadowValue (what the device holds as far as the program knows).
    int GetShadowIntValue(int MapID, int VarID) const;
    float GetShadowFloatValue(int MapID, int VarID) const;
    int GetShadowIntValue(TRegVar Var) const { return GetShadowIntValue(Var.MapID, Var.VarID); }
    float GetShadowFloatValue(TRegVar Var) const
    {
        return GetShadowFloatValue(Var.MapID, Var.VarID);
    }

    // The stored values as they are, for callers that judge a missing or NaN value themselves:
    // nothing is rounded, traced or raised. nullopt when the row or its value is missing.
    std::optional<double> LookupValue(int MapID, int VarID) const;
    std::optional<double> LookupValue(TRegVar Var) const
    {
        return LookupValue(Var.MapID, Var.VarID);
    }
    std::optional<double> LookupShadowValue(int MapID, int VarID) const;
    std::optional<double> LookupShadowValue(TRegVar Var) const
    {
        return LookupShadowValue(Var.MapID, Var.VarID);
    }
    // The row itself (its address, its type); nullptr when the table lacks it.
    const TRegisterVariable* Find(int MapID, int VarID) const;
    const TRegisterVariable* Find(TRegVar Var) const { return Find(Var.MapID, Var.VarID); }
    // False when the row does not exist; else DataStrValue := Value.
    bool PutStrValue(int MapID, int VarID, const QString& Value);
    bool PutStrValue(TRegVar Var, const QString& Value)
    {
        return PutStrValue(Var.MapID, Var.VarID, Value);
    }

    // Write_MapRange (or Write_MapRangeEEPROM) when the range changed or Force; otherwise traces
    // "* No changes to write *". True when it wrote.
    bool WriteMapRangeIfChanged(int MapID, bool Force);
    bool WriteMapRangeEEPROMIfChanged(int MapID, bool Force);

    // A text variable as the 65-byte buffer the pages cut their fields from: zeros, then the
    // first Length (at most 64) characters of DataStrValue as device bytes, with $FF and the
    // positions past the stored text as zero bytes.
    QByteArray ReadConfigText(int MapID, int VarID, int Length) const;
    QByteArray ReadConfigText(TRegVar Var, int Length) const
    {
        return ReadConfigText(Var.MapID, Var.VarID, Length);
    }

    TMiddleTier& Tier() const { return FTier; }

  private:
    TMiddleTier& FTier;
};
