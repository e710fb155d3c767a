// The K-factor page's table reads and device work on the simulated RV-500, without widgets: a
// set of K-factor registers as the page shows it, when the device's settings are worth a
// backup, and the backup into the device's EEPROM with its retrieval.
#include "pd_kfactordevice.h"

#include "Exceptions.h"
#include "device/DeviceFixture.h"
#include "pd_valueaccessors.h"
#include "sim_memory.h"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Registers (table version 0).
constexpr int RegBackupType = 33120, RegBackupFrequency1 = 33123, RegBackupFactor1 = 33147;
// These are raw addresses in the simulated device for the backup copy: the type, the first
// frequency, the first factor, a word the page never writes, and the date and time. RegBackupType
// + 2 holds the decimal count, and the date and time are read back as floats.
constexpr int RegBackupUnused = 33151, RegBackupDate = 33172, RegBackupTime = 33174;
// NaN written to a shadow stands for an erased register value.
const double kNaN = std::nan("");

// Connects to the simulated device, builds accessors over the tier and reads the map holding the
// factor type, so every test starts with the device's settings in the shadows.
class KFactorDevice : public TDeviceFixture
{
  protected:
    std::unique_ptr<TValueAccessors> values;

    void SetUp() override
    {
        start();
        values = std::make_unique<TValueAccessors>(*tier);
        tier->Read_MapRange(rvT1FactorType.MapID);
    }
    // The accessors go first, before the base fixture tears down the tier they were built on.
    void TearDown() override
    {
        values.reset();
        TDeviceFixture::TearDown();
    }
    using TDeviceFixture::var;
    // Lets a test name a register by its TRegVar pair instead of by map and variable IDs.
    TRegisterVariable& var(TRegVar v) { return var(v.MapID, v.VarID); }
};

} // namespace

// Type is the point count: 1 and 3 show that many rows, and 12 shows them all. 0, 13 and NaN are
// refused with an EConvertError whose message names the type. Decimals of NaN show as 0 and 7 as
// 4. The linear factor is the first row's factor, 1.5, and rows past the count show as zero even
// though the registers hold values.
TEST_F(KFactorDevice, ASetShowsItsRowsInUseAndRefusesATypeThePageCannotShow)
{
    struct TCase
    {
        double Type;
        double Decimals;
        int Points; // 0: refused
        int Decimal;
    } cases[] = {
        {1, 3, 1, 3}, {3, 2, 3, 2},  {12, 7, 12, 4},  {2, kNaN, 2, 0},
        {0, 3, 0, 0}, {13, 3, 0, 0}, {kNaN, 3, 0, 0},
    };
    // Row i holds frequency 10×(i + 1) and factor i + 1.5, so a row shown where zero is expected
    // stands out.
    for (int i = 0; i < KFactorRowCount; ++i) {
        var(rvT1Frequency1 + i).DataValue = 10.0 * (i + 1);
        var(rvT1Factor1 + i).DataValue = i + 1.5;
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Type);
        var(rvT1FactorType).DataValue = c.Type;
        var(rvT1FactorDecimal).DataValue = c.Decimals;
        if (c.Points == 0) {
            try {
                ReadKFactors(*values, KFactorSettingsRegisters);
                ADD_FAILURE() << "shown";
            } catch (const EConvertError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("type ") + QString::number(c.Type)))
                    << e.message().toStdString();
            }
            continue;
        }
        const TKFactorShown shown = ReadKFactors(*values, KFactorSettingsRegisters);
        EXPECT_EQ(shown.Points, c.Points);
        EXPECT_EQ(shown.Decimals, c.Decimal);
        EXPECT_EQ(shown.LinearFactor, 1.5);
        for (int i = 0; i < KFactorRowCount; ++i) {
            const bool used = i < c.Points;
            EXPECT_EQ(shown.Rows[i].Frequency, used ? 10.0 * (i + 1) : 0) << i;
            EXPECT_EQ(shown.Rows[i].Factor, used ? i + 1.5 : 0) << i;
        }
    }
}

// Only shadows count here, not DataValue. Units, decimals and the first factor must be numbers, as
// must the rows up to the type's count. A row past the count, or the first frequency under a
// linear type, may be erased. A type the page cannot show fails regardless.
TEST_F(KFactorDevice, OnlySettingsTheDeviceHoldsAsNumbersAreWorthABackup)
{
    struct TCase
    {
        const char* Name;
        double Type;
        std::optional<TRegVar> Var; // whose shadow is erased
        bool Valid;
    } cases[] = {
        {"as read", 1, std::nullopt, true},
        {"units erased", 1, rvT1FactorUnits, false},
        {"decimals erased", 1, rvT1FactorDecimal, false},
        {"linear factor erased", 1, rvT1Factor1, false},
        {"a row in use erased", 3, rvT1Frequency1 + 2, false},
        {"a row past the points erased", 3, rvT1Factor1 + 3, true},
        {"a row of a linear factor erased", 1, rvT1Frequency1, true},
        {"a type the page cannot show", 13, std::nullopt, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Re-reading the map restores the shadow the previous case erased.
        tier->Read_MapRange(rvT1FactorType.MapID);
        var(rvT1FactorType).ShadowValue = c.Type;
        if (c.Var)
            var(*c.Var).ShadowValue = kNaN;
        EXPECT_EQ(KFactorBackupSourcesValid(*values), c.Valid);
    }
}

TEST_F(KFactorDevice, TheBackupHoldsWhatTheDeviceHeldAndComesBackWithItsDecimals)
{
    // A marker in the word the page never sets lets the test see that the backup leaves it alone.
    sim->WithDevice([](TSimDevice& d) { d.Registers().Set(RegBackupUnused, 0xBEEF); });
    // The user's edits are in the table; the backup takes the settings the device holds.
    var(rvT1FactorType).DataValue = 2;
    var(rvT1FactorDecimal).DataValue = 1;
    var(rvT1Factor1).DataValue = 99.0;
    // DataValue holds the user's edits, but the backup is built from shadows, so type 1, 3
    // decimals and factor 850.25 reach the registers instead of 2, 1 and 99.
    TKFactorDevice device(*values);
    device.WriteBackup(QDateTime(QDate(2010, 7, 3), QTime(14, 5, 9)));

    EXPECT_EQ(reg(RegBackupType), 1);
    EXPECT_EQ(reg(RegBackupType + 2), 3);
    EXPECT_EQ(floatAt(RegBackupFactor1), 850.25f);
    EXPECT_EQ(floatAt(RegBackupFrequency1), 10.0f);
    EXPECT_EQ(reg(RegBackupUnused), 0xBEEF) << "the word the page never sets";
    EXPECT_EQ(floatAt(RegBackupDate), 70310.0f);
    EXPECT_EQ(floatAt(RegBackupTime), 140509.0f);
    // The tier marks neither backup map as changed after the write.
    EXPECT_FALSE(tier->IsChanged_MapRange(rvBackupFactorType.MapID));
    EXPECT_FALSE(tier->IsChanged_MapRange(rvKFactorBackupDate.MapID));

    // Retrieval reads the backup's type, decimals and factor into the result but copies only the
    // decimals into the settings, leaving the factor's DataValue at 99.
    const TKFactorShown retrieved = device.RetrieveBackup();
    EXPECT_EQ(retrieved.Points, 1);
    EXPECT_EQ(retrieved.Decimals, 3);
    EXPECT_EQ(retrieved.LinearFactor, double(850.25f));
    EXPECT_EQ(var(rvT1FactorDecimal).DataValue, 3.0) << "the decimals go with the factor";
    EXPECT_EQ(var(rvT1Factor1).DataValue, 99.0) << "the page gives the factor itself";
}

TEST_F(KFactorDevice, ABackupOfATypeThePageCannotShowLeavesTheSettingsAlone)
{
    // Type 0 in the backup is refused before the settings are touched, so the decimals edit of 1
    // remains.
    sim->WithDevice([](TSimDevice& d) { d.Registers().Set(RegBackupType, 0); });
    var(rvT1FactorDecimal).DataValue = 1;
    TKFactorDevice device(*values);
    EXPECT_THROW(device.RetrieveBackup(), EConvertError);
    EXPECT_EQ(var(rvT1FactorDecimal).DataValue, 1.0);
}
