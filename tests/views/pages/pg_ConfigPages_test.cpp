// The six configuration pages against the simulated RV-500 on a pseudo-terminal: each page
// opened (its ranges read, its controls filled), edited, applied (only the changed ranges
// written, EEPROM ranges behind the guard word) and read back from the device.
#include "Exceptions.h"
#include "Screenshot.h"
#include "device/DeviceFixture.h"
#include "dm_AccessQueue.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pc_PageTables.h"
#include "pd_valueaccessors.h"
#include "pd_viewrequests.h"
#include "pg_AnalogOutput.h"
#include "pg_ModbusConfig.h"
#include "pg_PulseOutput.h"
#include "pg_SystemConfig.h"
#include "pg_TurbineConfig.h"
#include "pg_WellsiteInfo.h"
#include "sim_memory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>
#include <set>

namespace {
using K = TSimJournalEntry::TKind;
using F = TSimFault::TKind;

// A scripted value entry: answers OK with (decimals, value), or Cancel when none is set.
class TScriptedEntry : public IValueEntry
{
  public:
    std::optional<std::pair<int, double>> answer;
    std::vector<std::pair<int, double>> opened;
    bool Execute(int Decimals, double Value) override
    {
        opened.emplace_back(Decimals, Value);
        return answer.has_value();
    }
    int Decimals() const override { return answer->first; }
    double Value() const override { return answer->second; }
};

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
    // The frame's opening sequence.
    void open(TDevicePage& page)
    {
        page.SetupDialog();
        page.GetDeviceData();
        page.PutUIData();
        page.UpdatePageControls();
        page.FocusPageControl();
        sim->ClearJournal();
    }
    // The frame's Apply: returns the number of ranges written.
    int apply(TDevicePage& page)
    {
        sim->ClearJournal();
        page.ValidateDialog();
        page.GetUIData();
        page.PutDeviceData();
        std::set<int> ranges;
        for (int address : presets())
            for (const TPageMap& m : page.Table().WriteMaps) {
                const int start = tier->GetMapRangeStart(m.MapID);
                if (address >= start && address < start + tier->GetMapRangeSize(m.MapID))
                    ranges.insert(m.MapID);
            }
        return int(ranges.size());
    }
    int eventHead() { return reg(tier->EventRingRegisters().HeadReg); }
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
    // Each EEPROM preset in the journal, and whether the request before it was the guard word
    // preset to the command register.
    std::vector<std::pair<int, bool>> eepromPresets()
    {
        std::vector<std::pair<int, bool>> out;
        bool guarded = false;
        for (const auto& e : sim->Journal(K::Request)) {
            const int address = (std::uint8_t(e.Bytes[2]) << 8) | std::uint8_t(e.Bytes[3]);
            const bool preset = std::uint8_t(e.Bytes[1]) == 0x10;
            const int first = e.Bytes.size() >= 9
                                  ? (std::uint8_t(e.Bytes[7]) << 8) | std::uint8_t(e.Bytes[8])
                                  : -1;
            if (preset && address >= 32768)
                out.emplace_back(address, guarded);
            guarded = preset && address == CommandRegister && first == EEPROMGuardWord;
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
    TpgSystemConfig page(*values);
    open(page);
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

    // Unchanged: nothing goes out and no user event is recorded.
    const int head = eventHead();
    EXPECT_EQ(apply(page), 0);
    EXPECT_TRUE(presets().empty());
    EXPECT_EQ(eventHead(), head);

    page.chkSC_KeyLock->setChecked(true);
    page.UpdatePageControls();
    EXPECT_TRUE(page.edtSC_KeyLockCode->isEnabled());
    page.edtSC_KeyLockCode->setText(QStringLiteral("12a"));
    const auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message, "Invalid Data Value!");
    EXPECT_EQ(failure->Control, page.edtSC_KeyLockCode);
    // Through the hook: the warning, the control focused, a silent abort, nothing written.
    page.show();
    EXPECT_THROW(page.ValidateDialog(), ESpecialAbort);
    ASSERT_FALSE(ui->boxes.empty());
    EXPECT_EQ(ui->boxes.back().request.text, "Invalid Data Value!");
    EXPECT_EQ(page.focusWidget(), page.edtSC_KeyLockCode);

    page.edtSC_KeyLockCode->setText(QStringLiteral("0042"));
    page.trkSC_LCDContrast->setValue(31);
    page.cbxSC_ContractHour->setCurrentIndex(13);
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    EXPECT_EQ(apply(page), 1);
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
    TpgSystemConfig page(*values);
    open(page);
    EXPECT_EQ(page.cbxSC_ContractHour->currentText(), "30");
    EXPECT_EQ(page.trkSC_LCDContrast->value(), 0);
    EXPECT_EQ(apply(page), 0);
    // Picking an item writes it.
    page.cbxSC_ContractHour->setCurrentIndex(0);
    EXPECT_EQ(apply(page), 1);
    EXPECT_EQ(regs(10014, 4), (std::vector<std::uint16_t>{0, 1234, 2, 40}));
}

TEST_F(ConfigPages, ModbusPageBaudPowerBusDelayAndAddressRules)
{
    startDevice();
    TpgModbusConfig page(*values);
    open(page);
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
        const auto failure = page.CheckControls(c.firmware / 100.0, c.ext);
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
    DeviceFirmwareVersion = 1.23;
    EXPECT_EQ(apply(page), 1);
    const TPendingCommSettings pending = page.PendingCommSettings();
    EXPECT_EQ(pending.SlaveAddress, 1);
    EXPECT_EQ(pending.BaudRate, 9600);
    EXPECT_EQ(pending.PowerMode, 1);
    EXPECT_EQ(pending.BusDelayMs, 30);
    EXPECT_EQ(BusDelay, 30);
    EXPECT_EQ(regs(10008, 6), (std::vector<std::uint16_t>{1, 1, 1, 5, 3, 10}));
    open(page);
    EXPECT_EQ(page.spnMC_BusDelay->value(), 30);
    EXPECT_EQ(page.trkMC_BaudRate->value(), 5);
}

TEST_F(ConfigPages, WellsitePageCutsAndPadsTheTexts)
{
    startDevice();
    TpgWellsiteInfo page(*values);
    open(page);
    EXPECT_EQ(WellName, "Sim Well 7");
    EXPECT_EQ(page.edtWI_WellName->text(), "Sim Well 7");
    EXPECT_EQ(page.edtWI_CompanyName->text(), "User configuration t");
    EXPECT_EQ(page.edtWI_SiteLocation->text(), "");
    EXPECT_EQ(page.edtWI_SiteID->text(), "Second text");
    EXPECT_EQ(page.mmoWI_UserNote->toPlainText(), "Fourth");
    EXPECT_EQ(page.edtWI_TagName->maxLength(), 10);

    // Unchanged texts stay as the device holds them (here padded with zeros).
    EXPECT_EQ(apply(page), 0);
    EXPECT_TRUE(presets().empty());

    page.edtWI_TagName->setText(QStringLiteral("\u00ff"));
    const auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message, "Invalid Data Value!");
    EXPECT_EQ(failure->Control, page.edtWI_TagName);

    page.edtWI_TagName->setText(QStringLiteral("T-9"));
    page.edtWI_WellName->clear();
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    const int guards = guardWords();
    EXPECT_EQ(apply(page), 1);
    EXPECT_EQ(WellName, "NO_WELLNAME");
    EXPECT_GT(guardWords(), guards);
    // The whole range in pages of 32 registers, each behind the guard word.
    EXPECT_EQ(eepromPresets(), (std::vector<std::pair<int, bool>>{
                                   {32928, true}, {32960, true}, {32992, true}, {33024, true}}));
    EXPECT_TRUE(device().Violations.empty());
    const QByteArray ff(1, char(0xFF));
    EXPECT_EQ(deviceBytes(32960, 32),
              "Second text" + ff.repeated(9) + "T-9" + ff.repeated(7) + ff.repeated(34));
    EXPECT_EQ(deviceBytes(32928, 32).mid(20, 20), ff.repeated(20));
    // The untouched texts were not rewritten.
    EXPECT_EQ(deviceBytes(32992, 32), QByteArray(64, '\0'));
}

TEST_F(ConfigPages, TurbinePageUnitsDecimalsAndAmplifier)
{
    startDevice();
    TpgTurbineConfig page(*values);
    open(page);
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
    EXPECT_EQ(apply(page), 0);

    // Pulse input stores 0 whatever the sensitivity shows; the rate's x1000 flag shows at once.
    page.rbTI_PulseInput->setChecked(true);
    page.chkTI_Rate1000->setChecked(true);
    page.UpdatePageControls();
    EXPECT_FALSE(page.cbxTI_Sensitivity->isEnabled());
    EXPECT_EQ(page.lblTI_LowFlowRateUnits->text(), "x1000 bbl/min");
    page.edtTI_LowFlowCutoff->setText(QStringLiteral("1.2.3"));
    auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Control, page.edtTI_LowFlowCutoff);
    page.edtTI_LowFlowCutoff->setText(QStringLiteral("2.25"));
    page.edtTI_LowFreqCutoff->setText(QStringLiteral("65536"));
    failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message, "Invalid Data Value!");
    EXPECT_EQ(failure->Control, page.edtTI_LowFreqCutoff);
    page.edtTI_LowFreqCutoff->setText(QStringLiteral("12"));
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    EXPECT_EQ(apply(page), 2);
    EXPECT_EQ(regs(12001, 8), (std::vector<std::uint16_t>{2, 2, 0x12, 1, 1, 1, 0, 12}));
    EXPECT_EQ(deviceFloat(12062), 2.25f);
}

TEST_F(ConfigPages, TurbinePageKeepsWhatTheUserDidNotTouch)
{
    startDevice();
    // Volume decimals 0, a volume unit index of 12 with the standard flag, time base 7,
    // amplifier 9.
    sim->SetRegisters(12001, {0x2C, 0, 2, 7, 1, 1, 9, 0});
    TpgTurbineConfig page(*values);
    open(page);
    EXPECT_EQ(page.trkTI_VolumeDec->value(), 3);
    EXPECT_EQ(page.cbxTI_VolumeUnits->currentText(), "12");
    EXPECT_EQ(page.cbxTI_TimeBase->currentText(), "7");
    EXPECT_TRUE(page.rbTI_TurbineInput->isChecked());
    EXPECT_EQ(apply(page), 0);

    // Another edit writes map 200, and the untouched values go back as the device held them;
    // the sample period is a logged variable, so its change becomes one user event.
    const int head = eventHead();
    page.spnTI_CalcPeriod->setValue(5);
    page.chkTI_Volume1000->setChecked(true);
    EXPECT_EQ(apply(page), 1);
    EXPECT_NE(eventHead(), head);
    EXPECT_EQ(regs(12001, 8), (std::vector<std::uint16_t>{0x3C, 0, 2, 7, 1, 5, 9, 0}));

    // Moving the trackbar and picking items writes the user's choice.
    page.trkTI_VolumeDec->setValue(2);
    page.cbxTI_VolumeUnits->setCurrentIndex(1);
    page.cbxTI_TimeBase->setCurrentIndex(3);
    EXPECT_EQ(apply(page), 1);
    EXPECT_EQ(regs(12001, 4), (std::vector<std::uint16_t>{0x31, 2, 2, 3}));
}

TEST_F(ConfigPages, AnalogOutputPageRatesAndTheirRule)
{
    startDevice();
    TpgAnalogOutput page(*values);
    open(page);
    EXPECT_TRUE(page.chkAO_Enabled->isChecked());
    EXPECT_EQ(page.edtAO_LowFlowRate->text(), "0.0");
    EXPECT_EQ(page.edtAO_HighFlowRate->text(), "500.0");
    EXPECT_EQ(page.lblAO_HighFlowUnits->text(), "bbl/min");
    EXPECT_EQ(page.lblAO_CalcPeriod->text(),
              "Note: The 4-20 mA update rate is equal to the calculation period (1 sec).");
    EXPECT_EQ(apply(page), 0);

    SetEditDecimalValue(page.edtAO_HighFlowRate, 0.0, 1);
    auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message,
              "Invalid Data Value!\rLow flow and high flow rates must be different.");
    EXPECT_EQ(failure->Control, page.edtAO_HighFlowRate);
    page.chkAO_Enabled->setChecked(false);
    page.UpdatePageControls();
    EXPECT_FALSE(page.btnAO_EditHighFlowRate->isEnabled());
    EXPECT_EQ(page.CheckControls(), std::nullopt);

    // The edit button runs the value entry; the other edit takes its decimals.
    page.chkAO_Enabled->setChecked(true);
    page.UpdatePageControls();
    TScriptedEntry entry;
    entry.answer = {2, 250.5};
    page.SetValueEntry(&entry);
    page.btnAO_EditHighFlowRate->click();
    ASSERT_EQ(entry.opened.size(), 1u);
    EXPECT_EQ(entry.opened[0], (std::pair<int, double>{1, 0.0}));
    EXPECT_EQ(page.edtAO_LowFlowRate->text(), "0.00");
    EXPECT_EQ(page.edtAO_HighFlowRate->text(), "250.50");
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    EXPECT_EQ(apply(page), 1);
    EXPECT_EQ(deviceFloat(13010), 250.5f);
    EXPECT_EQ(reg(13007), 2); // the decimals the entry gave
    EXPECT_EQ(reg(13006), 1);
}

TEST_F(ConfigPages, PulseOutputPageMaximumFrequencyAndFlow)
{
    startDevice();
    TpgPulseOutput page(*values);
    open(page);
    EXPECT_EQ(page.spnPO_PulseDuration->value(), 500);
    EXPECT_EQ(page.edtPO_ScaleFactor->text(), "10.00");
    EXPECT_EQ(page.lblPO_ScaleFactorUnits->text(), "bbl");
    EXPECT_EQ(page.lblPO_MaxOutputFreq->text(), "Max. output frequency: 1.00 Hz");
    EXPECT_EQ(page.lblPO_MaxFlowRate->text(), "600.000 bbl/min");
    EXPECT_EQ(apply(page), 0);

    page.spnPO_PulseDuration->setValue(10);
    page.UpdatePageControls();
    EXPECT_EQ(page.lblPO_MaxOutputFreq->text(), "Max. output frequency: 50.00 Hz");
    EXPECT_EQ(page.lblPO_MaxFlowRate->text(), "30000.000 bbl/min");

    SetEditDecimalValue(page.edtPO_ScaleFactor, 0, 2);
    page.UpdateMaxFlowRate();
    EXPECT_EQ(page.lblPO_MaxFlowRate->text(), "0.000 bbl/min");
    auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message,
              "Invalid Data Value!\rPulse scale factor must be greater than zero.");
    EXPECT_EQ(failure->Control, page.edtPO_ScaleFactor);

    TScriptedEntry entry;
    entry.answer = {1, 2.5};
    page.SetValueEntry(&entry);
    page.btnPO_EditScaleFactor->click();
    EXPECT_EQ(page.edtPO_ScaleFactor->text(), "2.5");
    EXPECT_EQ(page.lblPO_MaxFlowRate->text(), "7500.000 bbl/min");
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    EXPECT_EQ(apply(page), 1);
    EXPECT_EQ(reg(13002), 1);
    EXPECT_EQ(reg(13003), 1);
    EXPECT_EQ(deviceFloat(13004), 2.5f);
}

TEST_F(ConfigPages, ModbusPageFailedWriteDropsThePendingSettings)
{
    startDevice();
    int address = -1, baud = -1, power = -1;
    TpgModbusConfig page(*values);
    page.SetCommSettingsFields(address, baud, power);
    BusDelay = 10;
    DeviceFirmwareVersion = 1.23;
    open(page);
    page.spnMC_BusDelay->setValue(50);
    page.trkMC_BaudRate->setValue(5);

    // The device does not answer the write (the simulated one executes it all the same):
    // nothing is left for the view to take over.
    sim->InjectFault({F::Silence, -1});
    EXPECT_ANY_THROW(apply(page));
    sim->ClearFaults();
    EXPECT_EQ(address, -1);
    EXPECT_EQ(baud, -1);
    EXPECT_EQ(power, -1);
    EXPECT_EQ(BusDelay, 10);

    // The next Apply reaches the device and leaves the new settings.
    EXPECT_EQ(apply(page), 1);
    EXPECT_EQ(address, 1);
    EXPECT_EQ(baud, 9600);
    EXPECT_EQ(power, 1);
    EXPECT_EQ(BusDelay, 50);
    EXPECT_EQ(regs(10008, 5), (std::vector<std::uint16_t>{1, 1, 1, 5, 5}));
}

TEST_F(ConfigPages, ModbusPageOnFirmware106WithExtendedAddressingWritesQuietly)
{
    startDevice();
    int address = -1, baud = -1, power = -1;
    TpgModbusConfig page(*values);
    page.SetCommSettingsFields(address, baud, power);
    DeviceFirmwareVersion = 1.06;
    ExtAddressingEnabled = true;
    open(page);
    page.edtMC_SlaveAddress->setText(QStringLiteral("508"));
    EXPECT_THROW(page.ValidateDialog(), ESpecialAbort);
    EXPECT_EQ(ui->boxes.back().request.text,
              "Invalid Data Value!\rReserved slave address. Please use a different address.");

    // The device may answer at its new settings or not at all: the write's failure is
    // swallowed and the settings stay for the view.
    page.edtMC_SlaveAddress->setText(QStringLiteral("1"));
    page.spnMC_BusDelay->setValue(40);
    sim->InjectFault({F::Silence, -1});
    EXPECT_NO_THROW(apply(page));
    sim->ClearFaults();
    EXPECT_EQ(address, 1);
    EXPECT_EQ(baud, 9600);
    EXPECT_EQ(power, 0);
    EXPECT_EQ(BusDelay, 40);
}

TEST_F(ConfigPages, Screenshots)
{
    SKIP_UNLESS_SCREENSHOTS();
    startDevice();
    const auto shoot = [&](TDevicePage& page, const char* name) {
        page.resize(640, 430);
        open(page);
        EXPECT_TRUE(SaveScreenshot(page, QString::fromLatin1(name)));
    };
    TpgSystemConfig system(*values);
    shoot(system, "page_01_SystemConfig");
    TpgModbusConfig modbus(*values);
    shoot(modbus, "page_02_ModbusConfig");
    TpgWellsiteInfo wellsite(*values);
    shoot(wellsite, "page_03_WellsiteInfo");
    TpgTurbineConfig turbine(*values);
    shoot(turbine, "page_06_TurbineConfig");
    TpgAnalogOutput analog(*values);
    shoot(analog, "page_09_AnalogOutput");
    TpgPulseOutput pulse(*values);
    shoot(pulse, "page_10_PulseOutput");
}

TEST_F(ConfigPages, SystemPageClockButtonQueuesTheClockSync)
{
    startDevice();
    TdmAccessQueue queue(master.get());
    queue.tmrCheckQueue.setInterval(3600000); // the test ticks by hand
    TpgSystemConfig page(*values);
    page.SetSyncTimeQueuer([&](TQueueCallback callback) {
        SubmitViewRequest(
            queue, &page,
            {QStringLiteral("MAIN"), QStringLiteral("SYNCTIME"), std::move(callback)});
    });
    open(page);
    page.btnSC_SyncToComputerTime->click();
    ASSERT_EQ(queue.PendingCount(), 1);
    for (int i = 0; i < 10 && queue.PendingCount() > 0; ++i)
        queue.tmrCheckQueueTimer();
    EXPECT_EQ(queue.PendingCount(), 0);
    EXPECT_NE(std::find(ui->sounds.begin(), ui->sounds.end(), "wavSendData"), ui->sounds.end());
    EXPECT_EQ(reg(11002), QDate::currentDate().month());
    EXPECT_EQ(reg(11003), QDate::currentDate().day());
}
