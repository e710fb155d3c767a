#include "pd_kfactordevice.h"

#include "pd_valueaccessors.h"

using namespace KFactorVars;

TKFactorDevice::TKFactorDevice(TValueAccessors& values) : FValues(values) {}

void TKFactorDevice::WriteBackup(const QDateTime& now)
{
    TValueAccessors& v = FValues;
    TMiddleTier& tier = v.Tier();
    // The backup range also holds a word the page never sets; it goes back as the device has it.
    tier.Read_MapRange(BackupMap);
    v.PutIntValue(BackupMap, BackupFactorType, v.GetShadowIntValue(Map, FactorType));
    v.PutIntValue(BackupMap, BackupFactorType + 1, v.GetShadowIntValue(Map, FactorUnits));
    v.PutIntValue(BackupMap, BackupFactorType + 2, v.GetShadowIntValue(Map, FactorDecimal));
    for (int i = 0; i < KFactorRowCount; ++i) {
        v.PutFloatValue(BackupMap, BackupFrequency1 + i,
                        v.GetShadowFloatValue(Map, Frequency1 + i));
        v.PutFloatValue(BackupMap, BackupFactor1 + i, v.GetShadowFloatValue(Map, Factor1 + i));
    }
    const TKFactorBackupStamp stamp = KFactorBackupStamp(now);
    v.PutFloatValue(BackupDateMap, BackupDate, float(stamp.Date));
    v.PutFloatValue(BackupDateMap, BackupTime, float(stamp.Time));
    // Both ranges always go out: the backup must never be skipped while its date is written.
    tier.Write_MapRangeEEPROM(BackupMap);
    tier.Write_MapRangeEEPROM(BackupDateMap);
    tier.Accept_MapRange(BackupMap);
    tier.Accept_MapRange(BackupDateMap);
}

TKFactorShown TKFactorDevice::RetrieveBackup()
{
    FValues.Tier().Read_MapRange(BackupMap);
    const TKFactorShown backup = ReadKFactors(FValues, KFactorBackupRegisters);
    FValues.PutIntValue(Map, FactorDecimal, backup.Decimals);
    return backup;
}
