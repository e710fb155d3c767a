// The six configuration pages against the simulated RV-500 on a pseudo-terminal: each page
// opened (its ranges read, its controls filled), edited, applied (only the changed ranges
// written, EEPROM ranges behind the guard word) and read back from the device.
#include "device/DeviceFixture.h"
#include "hdr_modbus.h"
#include "pc_PageTables.h"
#include "pd_valueaccessors.h"
#include "pg_AnalogOutput.h"
#include "pg_ModbusConfig.h"
#include "pg_PulseOutput.h"
#include "pg_SystemConfig.h"
#include "pg_TurbineConfig.h"
#include "pg_WellsiteInfo.h"
#include "sim_memory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
using K = TSimJournalEntry::TKind;

class ConfigPages : public TDeviceFixture
{
  protected:
    std::unique_ptr<TValueAccessors> values;

    void startDevice(const TSimMemoryOptions& memory = {})
    {
        start(0, memory);
        values = std::make_unique<TValueAccessors>(*tier);
    }
    void TearDown() override
    {
        values.reset();
        TDeviceFixture::TearDown();
    }
    void open(const TPageTable& table)
    {
        ReadPageMaps(*values, table);
        sim->ClearJournal();
    }
    // Start addresses of the presets the device received, the guard word's excluded.
    std::vector<int> presets()
    {
        std::vector<int> out;
        for (const auto& e : sim->Journal(K::Request)) {
            const int address = (std::uint8_t(e.Bytes[2]) << 8) | std::uint8_t(e.Bytes[3]);
            if (std::uint8_t(e.Bytes[1]) == 0x10 && address != CommandRegister)
                out.push_back(address);
        }
        return out;
    }
    int guardWords()
    {
        int n = 0;
        for (const TSimCommand& c : device().Commands)
            n += c.Word == EEPROMGuardWord;
        return n;
    }
    float deviceFloat(int address)
    {
        const std::uint32_t bits = std::uint32_t(reg(address)) << 16 | reg(address + 1);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    QByteArray deviceBytes(int address, int registers)
    {
        QByteArray bytes;
        for (std::uint16_t w : regs(address, registers)) {
            bytes += char(w >> 8);
            bytes += char(w & 0xFF);
        }
        return bytes;
    }
};

} // namespace

TEST_F(ConfigPages, SystemPageShowsTheDeviceAndWritesTheEditedSettings)
{
    startDevice();
    TpgSystemConfig page;
    open(SystemConfigTable());
    page.PutUIData(*values);
    page.UpdatePageControls();
    EXPECT_EQ(page.edtSC_ProductName->text(), "RV-500");
    EXPECT_EQ(page.edtSC_ProductRev->text(), "00");
    EXPECT_EQ(page.edtSC_FirmwareVersion->text(), "1.23");
    EXPECT_EQ(page.edtSC_ManuDate->text(), "07/2009");
    EXPECT_EQ(page.edtSC_SalesDate->text(), "11/2010");
    EXPECT_EQ(page.edtSC_SerialNo->text(), "123456");
    EXPECT_FALSE(page.chkSC_KeyLock->isChecked());
    EXPECT_FALSE(page.edtSC_KeyLockCode->isEnabled());
    EXPECT_EQ(page.edtSC_KeyLockCode->text(), "1234");
    EXPECT_EQ(page.trkSC_LCDContrast->value(), 26);
    EXPECT_EQ(page.mtrSC_LCDContrast->value(), 14);
    EXPECT_EQ(page.cbxSC_ContractHour->currentText(), "8:00 AM");

    // Unchanged: nothing goes out.
    ASSERT_EQ(page.CheckControls(*values), std::nullopt);
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, SystemConfigTable()), 0);
    EXPECT_TRUE(presets().empty());

    page.chkSC_KeyLock->setChecked(true);
    page.edtSC_KeyLockCode->setText(QStringLiteral("12a"));
    const auto failure = page.CheckControls(*values);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message, "Invalid Data Value!");
    EXPECT_EQ(failure->Control, page.edtSC_KeyLockCode);

    page.edtSC_KeyLockCode->setText(QStringLiteral("0042"));
    page.trkSC_LCDContrast->setValue(31);
    page.cbxSC_ContractHour->setCurrentIndex(13);
    ASSERT_EQ(page.CheckControls(*values), std::nullopt);
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, SystemConfigTable()), 1);
    EXPECT_EQ(presets(), std::vector<int>{tier->GetMapRangeStart(100)});
    EXPECT_EQ(reg(10015), 42);
    EXPECT_EQ(reg(10016), 1);
    EXPECT_EQ(reg(10017), 0);
    EXPECT_EQ(reg(10014), 13);
    EXPECT_EQ(reg(10010), 1); // the slave address went back as it was
}

TEST_F(ConfigPages, SystemPageKeepsDeviceValuesItCannotShow)
{
    startDevice();
    sim->SetRegisters(10014, {30, 1234, 2, 40}); // contract hour 30, lock 2, contrast 40
    TpgSystemConfig page;
    open(SystemConfigTable());
    page.PutUIData(*values);
    EXPECT_EQ(page.cbxSC_ContractHour->currentText(), "30");
    EXPECT_EQ(page.trkSC_LCDContrast->value(), 0);
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, SystemConfigTable()), 0);
    // Picking an item writes it.
    page.cbxSC_ContractHour->setCurrentIndex(0);
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, SystemConfigTable()), 1);
    EXPECT_EQ(regs(10014, 4), (std::vector<std::uint16_t>{0, 1234, 2, 40}));
}

TEST_F(ConfigPages, ModbusPageBaudPowerBusDelayAndAddressRules)
{
    startDevice();
    TpgModbusConfig page;
    open(ModbusConfigTable());
    page.PutUIData(*values);
    EXPECT_EQ(page.trkMC_BaudRate->value(), 6); // 9600 baud, high power mode
    EXPECT_EQ(page.edtMC_SlaveAddress->text(), "1");
    EXPECT_EQ(page.spnMC_BusDelay->value(), 10);
    EXPECT_EQ(page.spnMC_BusTimeout->value(), 100);

    struct Case
    {
        const char* address;
        int firmware; // hundredths
        bool ext;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"252", 107, false, "Reserved slave address. Please use a different address."},
        {"64764", 107, false, "Reserved slave address. Please use a different address."},
        {"253", 107, false, nullptr},
        {"300", 107, false, nullptr},
        {"508", 106, true, "Reserved slave address. Please use a different address."},
        {"509", 106, true, nullptr},
        {"256", 105, false, "Slave address out of range. Address must be between 1 and 255."},
        {"255", 105, false, nullptr},
        {"0", 107, false, ""},
        {"65536", 107, false, ""},
        {"1.5", 107, false, ""},
        {"", 107, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        page.edtMC_SlaveAddress->setText(QString::fromLatin1(c.address));
        const auto failure = page.CheckControls(*values, c.firmware / 100.0, c.ext);
        if (!c.message) {
            EXPECT_EQ(failure, std::nullopt);
            continue;
        }
        ASSERT_TRUE(failure);
        const QString expected = *c.message
                                     ? "Invalid Data Value!\r" + QString::fromLatin1(c.message)
                                     : QStringLiteral("Invalid Data Value!");
        EXPECT_EQ(failure->Message, expected);
        EXPECT_EQ(failure->Control, page.edtMC_SlaveAddress);
    }

    // Bus delay 35 ms is stored as 3 and shown as 30 after the next read; 9600 baud in low
    // power mode is position 5.
    page.edtMC_SlaveAddress->setText(QStringLiteral("1"));
    page.spnMC_BusDelay->setValue(35);
    page.trkMC_BaudRate->setValue(5);
    const TPendingCommSettings pending = page.GetUIData(*values);
    EXPECT_EQ(pending.SlaveAddress, 1);
    EXPECT_EQ(pending.BaudRate, 9600);
    EXPECT_EQ(pending.PowerMode, 1);
    EXPECT_EQ(pending.BusDelayMs, 30);
    EXPECT_EQ(WritePageMaps(*values, ModbusConfigTable()), 1);
    EXPECT_EQ(regs(10008, 6), (std::vector<std::uint16_t>{1, 1, 1, 5, 3, 10}));
    open(ModbusConfigTable());
    page.PutUIData(*values);
    EXPECT_EQ(page.spnMC_BusDelay->value(), 30);
    EXPECT_EQ(page.trkMC_BaudRate->value(), 5);
}

TEST_F(ConfigPages, WellsitePageCutsAndPadsTheTexts)
{
    startDevice();
    TpgWellsiteInfo page;
    open(WellsiteInfoTable());
    EXPECT_EQ(page.PutUIData(*values), "Sim Well 7");
    EXPECT_EQ(page.edtWI_CompanyName->text(), "User configuration t");
    EXPECT_EQ(page.edtWI_SiteLocation->text(), "");
    EXPECT_EQ(page.edtWI_SiteID->text(), "Second text");
    EXPECT_EQ(page.mmoWI_UserNote->toPlainText(), "Fourth");
    EXPECT_EQ(page.edtWI_TagName->maxLength(), 10);

    // Unchanged texts stay as the device holds them (here padded with zeros).
    EXPECT_EQ(page.GetUIData(*values), "Sim Well 7");
    EXPECT_EQ(WritePageMaps(*values, WellsiteInfoTable()), 0);
    EXPECT_TRUE(presets().empty());

    page.edtWI_TagName->setText(QStringLiteral("\u00ff"));
    const auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message, "Invalid Data Value!");
    EXPECT_EQ(failure->Control, page.edtWI_TagName);

    page.edtWI_TagName->setText(QStringLiteral("T-9"));
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    page.GetUIData(*values);
    const int guards = guardWords();
    EXPECT_EQ(WritePageMaps(*values, WellsiteInfoTable()), 1);
    EXPECT_GT(guardWords(), guards);
    EXPECT_TRUE(device().Violations.empty());
    const QByteArray ff(1, char(0xFF));
    EXPECT_EQ(deviceBytes(32960, 32),
              "Second text" + ff.repeated(9) + "T-9" + ff.repeated(7) + ff.repeated(34));
    // The other texts were not rewritten.
    EXPECT_EQ(deviceBytes(32992, 32), QByteArray(64, '\0'));
}

TEST_F(ConfigPages, TurbinePageUnitsDecimalsAndAmplifier)
{
    startDevice();
    TpgTurbineConfig page;
    open(TurbineConfigTable());
    page.PutUIData(*values);
    page.UpdatePageControls();
    EXPECT_EQ(page.cbxTI_VolumeUnits->currentText(), "bbl");
    EXPECT_EQ(page.trkTI_VolumeDec->value(), 2);
    EXPECT_EQ(page.lblTI_VolumeDec->text(), "000000.00");
    EXPECT_EQ(page.cbxTI_TimeBase->currentText(), "/min");
    EXPECT_EQ(page.trkTI_RateDec->value(), 2);
    EXPECT_EQ(page.lblTI_RateDec->text(), "00000.0");
    EXPECT_TRUE(page.rbTI_TurbineInput->isChecked());
    EXPECT_EQ(page.cbxTI_Sensitivity->currentText(), "Med (~30 mV)");
    EXPECT_TRUE(page.cbxTI_Sensitivity->isEnabled());
    EXPECT_EQ(page.edtTI_LowFreqCutoff->text(), "0");
    EXPECT_EQ(page.edtTI_LowFlowCutoff->text(), "0.5");
    EXPECT_EQ(page.lblTI_LowFlowRateUnits->text(), "bbl/min");
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, TurbineConfigTable()), 0);

    // Pulse input stores 0 whatever the sensitivity shows; the rate's x1000 flag shows at once.
    page.rbTI_PulseInput->setChecked(true);
    page.chkTI_Rate1000->setChecked(true);
    page.UpdatePageControls();
    EXPECT_FALSE(page.cbxTI_Sensitivity->isEnabled());
    EXPECT_EQ(page.lblTI_LowFlowRateUnits->text(), "x1000 bbl/min");
    page.edtTI_LowFlowCutoff->setText(QStringLiteral("1.2.3"));
    auto failure = page.CheckControls(*values);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Control, page.edtTI_LowFlowCutoff);
    page.edtTI_LowFlowCutoff->setText(QStringLiteral("2.25"));
    page.edtTI_LowFreqCutoff->setText(QStringLiteral("65536"));
    failure = page.CheckControls(*values);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message, "Invalid Data Value!");
    EXPECT_EQ(failure->Control, page.edtTI_LowFreqCutoff);
    page.edtTI_LowFreqCutoff->setText(QStringLiteral("12"));
    ASSERT_EQ(page.CheckControls(*values), std::nullopt);
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, TurbineConfigTable()), 2);
    EXPECT_EQ(regs(12001, 8), (std::vector<std::uint16_t>{2, 2, 0x12, 1, 1, 1, 0, 12}));
    EXPECT_EQ(deviceFloat(12062), 2.25f);
}

TEST_F(ConfigPages, TurbinePageKeepsWhatTheUserDidNotTouch)
{
    startDevice();
    // Volume decimals 0, a volume unit index of 12 with the standard flag, time base 7,
    // amplifier 9.
    sim->SetRegisters(12001, {0x2C, 0, 2, 7, 1, 1, 9, 0});
    TpgTurbineConfig page;
    open(TurbineConfigTable());
    page.PutUIData(*values);
    EXPECT_EQ(page.trkTI_VolumeDec->value(), 3);
    EXPECT_EQ(page.cbxTI_VolumeUnits->currentText(), "12");
    EXPECT_EQ(page.cbxTI_TimeBase->currentText(), "7");
    EXPECT_TRUE(page.rbTI_TurbineInput->isChecked());
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, TurbineConfigTable()), 0);

    // Another edit writes map 200, and the untouched values go back as the device held them.
    page.spnTI_CalcPeriod->setValue(5);
    page.chkTI_Volume1000->setChecked(true);
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, TurbineConfigTable()), 1);
    EXPECT_EQ(regs(12001, 8), (std::vector<std::uint16_t>{0x3C, 0, 2, 7, 1, 5, 9, 0}));

    // Moving the trackbar and picking items writes the user's choice.
    page.trkTI_VolumeDec->setValue(2);
    page.cbxTI_VolumeUnits->setCurrentIndex(1);
    page.cbxTI_TimeBase->setCurrentIndex(3);
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, TurbineConfigTable()), 1);
    EXPECT_EQ(regs(12001, 4), (std::vector<std::uint16_t>{0x31, 2, 2, 3}));
}

TEST_F(ConfigPages, AnalogOutputPageRatesAndTheirRule)
{
    startDevice();
    TpgAnalogOutput page;
    open(AnalogOutputTable());
    page.PutUIData(*values);
    page.UpdatePageControls();
    EXPECT_TRUE(page.chkAO_Enabled->isChecked());
    EXPECT_EQ(page.edtAO_LowFlowRate->text(), "0.0");
    EXPECT_EQ(page.edtAO_HighFlowRate->text(), "500.0");
    EXPECT_EQ(page.lblAO_HighFlowUnits->text(), "bbl/min");
    EXPECT_EQ(page.lblAO_CalcPeriod->text(),
              "Note: The 4-20 mA update rate is equal to the calculation period (1 sec).");
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, AnalogOutputTable()), 0);

    page.SetFlowRate(page.edtAO_HighFlowRate, 0.0, 1);
    auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message,
              "Invalid Data Value!\rLow flow and high flow rates must be different.");
    EXPECT_EQ(failure->Control, page.edtAO_HighFlowRate);
    page.chkAO_Enabled->setChecked(false);
    page.UpdatePageControls();
    EXPECT_FALSE(page.btnAO_EditHighFlowRate->isEnabled());
    EXPECT_EQ(page.CheckControls(), std::nullopt);

    page.chkAO_Enabled->setChecked(true);
    page.SetFlowRate(page.edtAO_HighFlowRate, 250.5, 2);
    EXPECT_EQ(page.edtAO_LowFlowRate->text(), "0.00");
    EXPECT_EQ(page.edtAO_HighFlowRate->text(), "250.50");
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, AnalogOutputTable()), 1);
    EXPECT_EQ(deviceFloat(13010), 250.5f);
    EXPECT_EQ(reg(13006), 1);
}

TEST_F(ConfigPages, PulseOutputPageMaximumFrequencyAndFlow)
{
    startDevice();
    TpgPulseOutput page;
    open(PulseOutputTable());
    page.PutUIData(*values);
    page.UpdatePageControls();
    EXPECT_EQ(page.spnPO_PulseDuration->value(), 500);
    EXPECT_EQ(page.edtPO_ScaleFactor->text(), "10.00");
    EXPECT_EQ(page.lblPO_ScaleFactorUnits->text(), "bbl");
    EXPECT_EQ(page.lblPO_MaxOutputFreq->text(), "Max. output frequency: 1.00 Hz");
    EXPECT_EQ(page.lblPO_MaxFlowRate->text(), "600.000 bbl/min");
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, PulseOutputTable()), 0);

    page.spnPO_PulseDuration->setValue(10);
    page.UpdatePageControls();
    EXPECT_EQ(page.lblPO_MaxOutputFreq->text(), "Max. output frequency: 50.00 Hz");
    EXPECT_EQ(page.lblPO_MaxFlowRate->text(), "30000.000 bbl/min");

    page.SetScaleFactor(0, 2);
    EXPECT_EQ(page.lblPO_MaxFlowRate->text(), "0.000 bbl/min");
    auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message,
              "Invalid Data Value!\rPulse scale factor must be greater than zero.");
    EXPECT_EQ(failure->Control, page.edtPO_ScaleFactor);

    page.SetScaleFactor(2.5, 1);
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    page.GetUIData(*values);
    EXPECT_EQ(WritePageMaps(*values, PulseOutputTable()), 1);
    EXPECT_EQ(reg(13002), 1);
    EXPECT_EQ(deviceFloat(13004), 2.5f);
}
