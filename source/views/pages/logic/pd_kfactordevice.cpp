#include "pd_kfactordevice.h"

#include "pd_valueaccessors.h"

TKFactorDevice::TKFactorDevice(TValueAccessors& values) : FValues(values) {}

void TKFactorDevice::WriteBackup(const QDateTime& now)
{
    TValueAccessors& v = FValues;
    TMiddleTier& tier = v.Tier();
    const TKFactorRegisters& from = KFactorSettingsRegisters;
    const TKFactorRegisters& to = KFactorBackupRegisters;
    const int backupMap = to.FactorType.MapID;
    const int dateMap = rvKFactorBackupDate.MapID;
    // The backup range also holds a word the page never sets; it goes back as the device has it.
    tier.Read_MapRange(backupMap);
    v.PutIntValue(to.FactorType, v.GetShadowIntValue(from.FactorType));
    v.PutIntValue(to.FactorUnits, v.GetShadowIntValue(from.FactorUnits));
    v.PutIntValue(to.FactorDecimal, v.GetShadowIntValue(from.FactorDecimal));
    for (int i = 0; i < KFactorRowCount; ++i) {
        v.PutFloatValue(to.Frequency1 + i, v.GetShadowFloatValue(from.Frequency1 + i));
        v.PutFloatValue(to.Factor1 + i, v.GetShadowFloatValue(from.Factor1 + i));
    }
    const TKFactorBackupStamp stamp = KFactorBackupStamp(now);
    v.PutFloatValue(rvKFactorBackupDate, float(stamp.Date));
    v.PutFloatValue(rvKFactorBackupTime, float(stamp.Time));
    // Both ranges always go out: the backup must never be skipped while its date is written.
    tier.Write_MapRangeEEPROM(backupMap);
    tier.Write_MapRangeEEPROM(dateMap);
    tier.Accept_MapRange(backupMap);
    tier.Accept_MapRange(dateMap);
}

TKFactorShown TKFactorDevice::RetrieveBackup()
{
    FValues.Tier().Read_MapRange(KFactorBackupRegisters.FactorType.MapID);
    const TKFactorShown backup = ReadKFactors(FValues, KFactorBackupRegisters);
    FValues.PutIntValue(rvT1FactorDecimal, backup.Decimals);
    return backup;
}
