// The six configuration pages against the simulated RV-500 on a pseudo-terminal: each page
// opened (its ranges read, its controls filled), edited, applied (only the changed ranges
// written, EEPROM ranges behind the guard word) and read back from the device.
#include "Exceptions.h"
#include "Screenshot.h"
#include "device/DeviceFixture.h"
#include "dm_AccessQueue.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pd_pageregistry.h"
#include "pd_rv5requests.h"
#include "pd_valueaccessors.h"
#include "pd_viewrequests.h"
#include "pg_AnalogOutput.h"
#include "pg_ConfigPagesInstall.h"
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
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <set>

namespace {

// The communications page recording into a pending set of the test's, as the view's navigation
// keeps one.
TLinkRecorder RecorderInto(TPendingLink& pending)
{
    // Both callbacks capture pending by reference, so it must outlive the page holding the
    // recorder.
    return {[&pending](int slave, int baud, int power) { pending.Record(slave, baud, power); },
            [&pending] { pending.Clear(); }};
}
using K = TSimJournalEntry::TKind;
using F = TSimFault::TKind;

// A scripted value entry: answers OK with (decimals, value), or Cancel when none is set.
class TScriptedEntry : public IValueEntry
{
  public:
    // When empty, Execute reports Cancel; Decimals and Value dereference it and are valid only
    // after an OK.
    std::optional<std::pair<int, double>> answer;
    // Each (decimals, value) the entry was opened with, in call order.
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
        // values was built over *tier, so it is released before the base teardown.
        values.reset();
        TDeviceFixture::TearDown();
    }
    // The frame's opening sequence.
    void open(TDevicePage& page)
    {
        // Same order as the frame: set up, read the device, fill the controls, update enabling,
        // then focus. The journal is cleared so later checks see only the Apply.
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
        // Cleared first so the count covers this Apply alone. ValidateDialog throws before
        // anything is written if a check fails.
        sim->ClearJournal();
        page.ValidateDialog();
        page.GetUIData();
        page.PutDeviceData();
        // A set, because one range written in several presets still counts once. For example, the
        // wellsite page's four 32-register presets make 1.
        std::set<int> ranges;
        for (int address : presets())
            for (const TPageMap& m : page.Table().WriteMaps) {
                const int start = tier->GetMapRangeStart(m.MapID);
                // A preset belongs to a map when its start falls in [start, start + size).
                if (address >= start && address < start + tier->GetMapRangeSize(m.MapID))
                    ranges.insert(m.MapID);
            }
        return int(ranges.size());
    }
    // The event ring's head register; it moves when the device logs a user event.
    int eventHead() { return reg(tier->EventRingRegisters().HeadReg); }
    // Start addresses of the presets the device received, the guard word's excluded.
    std::vector<int> presets()
    {
        std::vector<int> out;
        for (const auto& e : sim->Journal(K::Request)) {
            // Bytes 2 and 3 of a Modbus request hold the big-endian start address. Presets to the
            // command register (the guard word) are left out.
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
            // For a 0x10 request, bytes 7 and 8 hold the first data word, after slave, function,
            // start, quantity and byte count. Shorter requests get -1.
            const int first = e.Bytes.size() >= 9
                                  ? (std::uint8_t(e.Bytes[7]) << 8) | std::uint8_t(e.Bytes[8])
                                  : -1;
            // Addresses from 32768 up are treated as EEPROM here.
            if (preset && address >= 32768)
                out.emplace_back(address, guarded);
            // Set after the check, so it describes the request just before the next one.
            guarded = preset && address == CommandRegister && first == EEPROMGuardWord;
        }
        return out;
    }
    int guardWords()
    {
        int n = 0;
        // Counts the commands the simulated device executed with the guard word.
        for (const TSimCommand& c : device().Commands)
            n += c.Word == EEPROMGuardWord;
        return n;
    }
    float deviceFloat(int address)
    {
        // High word first, so the registers for 250.5f read back as 250.5f.
        const std::uint32_t bits = std::uint32_t(reg(address)) << 16 | reg(address + 1);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    void setDeviceBytes(int address, const QByteArray& bytes)
    {
        std::vector<std::uint16_t> words;
        // Packs byte pairs big-endian into registers; an odd trailing byte is dropped.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            words.push_back(
                std::uint16_t(std::uint8_t(bytes[i]) << 8 | std::uint8_t(bytes[i + 1])));
        sim->SetRegisters(address, words);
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

// Types the characters as key presses ("\n" is Return), as a user would.
void typeInto(QWidget* w, const QString& keys)
{
    // Sends key 0 with only the text, so widgets see typed characters rather than key codes; "\n"
    // becomes a Return click.
    for (QChar ch : keys) {
        if (ch == u'\n') {
            QTest::keyClick(w, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

TEST_F(ConfigPages, SystemPageShowsTheDeviceAndWritesTheEditedSettings)
{
    startDevice();
    TpgSystemConfig page(*values);
    open(page);
    // Values the simulated device holds by default.
    EXPECT_EQ(page.edtSC_ProductName->text(), "RV-500");
    EXPECT_EQ(page.edtSC_ProductRev->text(), "00");
    EXPECT_EQ(page.edtSC_FirmwareVersion->text(), "1.23");
    EXPECT_EQ(page.edtSC_ManuDate->text(), "07/2009");
    EXPECT_EQ(page.edtSC_SalesDate->text(), "11/2010");
    EXPECT_EQ(page.edtSC_SerialNo->text(), "123456");
    EXPECT_FALSE(page.chkSC_KeyLock->isChecked());
    // The lock code is disabled while the key lock is unchecked, yet it still shows the device's
    // code.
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
    // Fields().Check returns the first refusal with its message and control, and shows nothing;
    // ValidateDialog then shows it.
    const auto failure = page.Fields().Check(*values);
    ASSERT_TRUE(failure);
    const QString refusal =
        QStringLiteral("Invalid Data Value!\rKeypad Lock Code: one to four digits, 0000 to 9999.");
    EXPECT_EQ(failure->Message, refusal);
    EXPECT_EQ(failure->Control, page.edtSC_KeyLockCode);
    // Through the hook: the warning, the control focused, a silent abort, nothing written.
    page.show();
    EXPECT_THROW(page.ValidateDialog(), ESpecialAbort);
    ASSERT_FALSE(ui->boxes.empty());
    EXPECT_EQ(ui->boxes.back().request.text, refusal);
    EXPECT_EQ(page.focusWidget(), page.edtSC_KeyLockCode);

    page.edtSC_KeyLockCode->setText(QStringLiteral("0042"));
    page.trkSC_LCDContrast->setValue(31);
    page.cbxSC_ContractHour->setCurrentIndex(13);
    ASSERT_EQ(page.Fields().Check(*values), std::nullopt);
    // All three changes lie in map 100, so one range goes out.
    EXPECT_EQ(apply(page), 1);
    EXPECT_EQ(presets(), std::vector<int>{tier->GetMapRangeStart(100)});
    EXPECT_EQ(reg(10015), 42);
    EXPECT_EQ(reg(10016), 1);
    EXPECT_EQ(reg(10017), 0);
    EXPECT_EQ(reg(10014), 13);
    // The whole range is written, so the slave address goes back with it.
    EXPECT_EQ(reg(10010), 1); // the slave address went back as it was
}

TEST_F(ConfigPages, SystemPageKeepsDeviceValuesItCannotShow)
{
    startDevice();
    // An hour beyond the 24 items and a contrast the trackbar cannot show.
    sim->SetRegisters(10014, {30, 1234, 2, 40}); // contract hour 30, lock 2, contrast 40
    TpgSystemConfig page(*values);
    open(page);
    EXPECT_EQ(page.cbxSC_ContractHour->currentText(), "30");
    EXPECT_EQ(page.trkSC_LCDContrast->value(), 0);
    // The trackbar sits at 0, yet nothing changed, so the held values stay.
    EXPECT_EQ(apply(page), 0);
    // Picking an item writes it.
    page.cbxSC_ContractHour->setCurrentIndex(0);
    EXPECT_EQ(apply(page), 1);
    // Only the picked hour changed; the lock code, lock flag and contrast go back as held.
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

    // Reserved addresses depend on the firmware version and extended addressing. At 1.05 the limit
    // is 255. nullptr means accepted, and an empty message means the generic range refusal.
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
        // Firmware is given in hundredths, so 107 is checked as 1.07.
        const auto failure = page.CheckControls(c.firmware / 100.0, c.ext);
        if (!c.message) {
            EXPECT_EQ(failure, std::nullopt);
            continue;
        }
        ASSERT_TRUE(failure);
        const QString expected =
            "Invalid Data Value!\r" +
            (*c.message ? QString::fromLatin1(c.message)
                        : QStringLiteral("Slave Address: a whole number from 1 to 65535."));
        EXPECT_EQ(failure->Message, expected);
        EXPECT_EQ(failure->Control, page.edtMC_SlaveAddress);
    }

    // Bus delay 35 ms is stored as 3 and shown as 30 after the next read; 9600 baud in low
    // power mode is position 5.
    page.edtMC_SlaveAddress->setText(QStringLiteral("1"));
    page.spnMC_BusDelay->setValue(35);
    page.trkMC_BaudRate->setValue(5);
    // The Apply's address rule reads this global version.
    DeviceFirmwareVersion = 1.23;
    EXPECT_EQ(apply(page), 1);
    // What the view must take over to keep talking to the device after its settings change.
    const TPendingCommSettings pending = page.PendingCommSettings();
    EXPECT_EQ(pending.SlaveAddress, 1);
    EXPECT_EQ(pending.BaudRate, 9600);
    EXPECT_EQ(pending.PowerMode, 1);
    // The delay is stored in tens of ms: 35 becomes 3, and 30 is shown after the next read.
    EXPECT_EQ(pending.BusDelayMs, 30);
    EXPECT_EQ(BusDelay, 30);
    // 10012 holds the delay 3 and 10013 the timeout 10; the timeout is also stored in tens, as
    // 1230 becomes 123 later.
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
    // Reading the page sets the global well name as well.
    EXPECT_EQ(WellName, "Sim Well 7");
    EXPECT_EQ(page.edtWI_WellName->text(), "Sim Well 7");
    // The device's company text is cut to the field's 20 characters.
    EXPECT_EQ(page.edtWI_CompanyName->text(), "User configuration t");
    EXPECT_EQ(page.edtWI_SiteLocation->text(), "");
    EXPECT_EQ(page.edtWI_SiteID->text(), "Second text");
    EXPECT_EQ(page.mmoWI_UserNote->toPlainText(), "Fourth");
    EXPECT_EQ(page.edtWI_TagName->maxLength(), 10);

    // Unchanged texts stay as the device holds them (here padded with zeros).
    EXPECT_EQ(apply(page), 0);
    EXPECT_TRUE(presets().empty());

    // The character U+00FF is refused; written fields are padded with 0xFF bytes, as the checks
    // below show.
    page.edtWI_TagName->setText(QStringLiteral("\u00ff"));
    const auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message,
              "Invalid Data Value!\rTag Name: at most 10 characters of the device's character set "
              "(no control characters, not \"\u00ff\").");
    EXPECT_EQ(failure->Control, page.edtWI_TagName);

    page.edtWI_TagName->setText(QStringLiteral("T-9"));
    page.edtWI_WellName->clear();
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    const int guards = guardWords();
    EXPECT_EQ(apply(page), 1);
    // An emptied well name leaves the global at its placeholder.
    EXPECT_EQ(WellName, "NO_WELLNAME");
    EXPECT_GT(guardWords(), guards);
    // The whole range in pages of 32 registers, each behind the guard word.
    EXPECT_EQ(eepromPresets(), (std::vector<std::pair<int, bool>>{
                                   {32928, true}, {32960, true}, {32992, true}, {33024, true}}));
    EXPECT_TRUE(device().Violations.empty());
    const QByteArray ff(1, char(0xFF));
    // Site ID padded to 20 bytes, tag padded to 10, and the page's remaining 34 bytes all 0xFF: 64
    // bytes in 32 registers.
    EXPECT_EQ(deviceBytes(32960, 32),
              "Second text" + ff.repeated(9) + "T-9" + ff.repeated(7) + ff.repeated(34));
    // The 20 bytes after the company name read back as 0xFF padding.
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
    // A second decimal point is refused by the page's own check.
    page.edtTI_LowFlowCutoff->setText(QStringLiteral("1.2.3"));
    auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Control, page.edtTI_LowFlowCutoff);
    page.edtTI_LowFlowCutoff->setText(QStringLiteral("2.25"));
    page.edtTI_LowFreqCutoff->setText(QStringLiteral("65536"));
    // The ranged cutoff is checked by Fields(), the page rules by CheckControls(); an Apply needs
    // both to pass.
    failure = page.Fields().Check(*values);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message,
              "Invalid Data Value!\rLow Freq. (Hz): a whole number from 0 to 65535.");
    EXPECT_EQ(failure->Control, page.edtTI_LowFreqCutoff);
    page.edtTI_LowFreqCutoff->setText(QStringLiteral("12"));
    ASSERT_EQ(page.Fields().Check(*values), std::nullopt);
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    // The registers and the low-flow float lie in two ranges.
    EXPECT_EQ(apply(page), 2);
    // 12007 holds 0 for pulse input and 12008 the cutoff 12.
    EXPECT_EQ(regs(12001, 8), (std::vector<std::uint16_t>{2, 2, 0x12, 1, 1, 1, 0, 12}));
    // The low-flow cutoff 2.25 is read back as a float from 12062 and 12063.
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
    // A stored 0 shows as trackbar position 3, and the out-of-list unit and time base show raw.
    EXPECT_EQ(page.trkTI_VolumeDec->value(), 3);
    EXPECT_EQ(page.cbxTI_VolumeUnits->currentText(), "12");
    EXPECT_EQ(page.cbxTI_TimeBase->currentText(), "7");
    EXPECT_TRUE(page.rbTI_TurbineInput->isChecked());
    // The values the controls cannot show are not counted as changes.
    EXPECT_EQ(apply(page), 0);

    // Another edit writes map 200, and the untouched values go back as the device held them;
    // the sample period is a logged variable, so its change becomes one user event.
    const int head = eventHead();
    page.spnTI_CalcPeriod->setValue(5);
    page.chkTI_Volume1000->setChecked(true);
    EXPECT_EQ(apply(page), 1);
    // The sample period is a logged variable, so its change records one user event.
    EXPECT_NE(eventHead(), head);
    // The held decimals, time base and amplifier go back unchanged; only 0x10 and the period
    // change.
    EXPECT_EQ(regs(12001, 8), (std::vector<std::uint16_t>{0x3C, 0, 2, 7, 1, 5, 9, 0}));

    // Moving the trackbar and picking items writes the user's choice.
    page.trkTI_VolumeDec->setValue(2);
    page.cbxTI_VolumeUnits->setCurrentIndex(1);
    page.cbxTI_TimeBase->setCurrentIndex(3);
    EXPECT_EQ(apply(page), 1);
    // The picked unit, decimals 2 and time base 3 replace the held values.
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

    // Equal low and high rates break the page rule.
    SetEditDecimalValue(page.edtAO_HighFlowRate, 0.0, 1);
    auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message,
              "Invalid Data Value!\rLow flow and high flow rates must be different.");
    EXPECT_EQ(failure->Control, page.edtAO_HighFlowRate);
    // Unchecking the output disables its edit button, and the rule is no longer checked.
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
    // The button opens the entry with the high rate's decimals and value.
    page.btnAO_EditHighFlowRate->click();
    ASSERT_EQ(entry.opened.size(), 1u);
    EXPECT_EQ(entry.opened[0], (std::pair<int, double>{1, 0.0}));
    // The low rate edit is reformatted with the decimals the entry gave.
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
    // The frequency is 1000 / (2 × duration): 500 ms gives 1 Hz. The flow is 1 Hz × 10 bbl × 60 s,
    // or 600 bbl/min.
    EXPECT_EQ(page.lblPO_MaxOutputFreq->text(), "Max. output frequency: 1.00 Hz");
    EXPECT_EQ(page.lblPO_MaxFlowRate->text(), "600.000 bbl/min");
    EXPECT_EQ(apply(page), 0);

    page.spnPO_PulseDuration->setValue(10);
    page.UpdatePageControls();
    // 10 ms gives 50 Hz and 50 × 10 × 60 = 30000 bbl/min.
    EXPECT_EQ(page.lblPO_MaxOutputFreq->text(), "Max. output frequency: 50.00 Hz");
    EXPECT_EQ(page.lblPO_MaxFlowRate->text(), "30000.000 bbl/min");

    SetEditDecimalValue(page.edtPO_ScaleFactor, 0, 2);
    // Only this call recomputes the label from the new scale factor 0.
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
    // 50 Hz × 2.5 × 60 = 7500, updated by the button without another call.
    EXPECT_EQ(page.lblPO_MaxFlowRate->text(), "7500.000 bbl/min");
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    EXPECT_EQ(apply(page), 1);
    // 10 ms stored as 1, the decimals 1 in 13003 and the float at 13004.
    EXPECT_EQ(reg(13002), 1);
    EXPECT_EQ(reg(13003), 1);
    EXPECT_EQ(deviceFloat(13004), 2.5f);
}

TEST_F(ConfigPages, ModbusPageFailedWriteDropsThePendingSettings)
{
    startDevice();
    TPendingLink pending;
    TpgModbusConfig page(*values);
    page.SetLinkRecorder(RecorderInto(pending));
    // Globals the Apply updates only when the write succeeds.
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
    // The recorder's Clear ran, so every pending value is back to -1.
    EXPECT_EQ(pending.SlaveAddress(), -1);
    EXPECT_EQ(pending.BaudRate(), -1);
    EXPECT_EQ(pending.PowerMode(), -1);
    EXPECT_EQ(BusDelay, 10);

    // The next Apply reaches the device and leaves the new settings.
    EXPECT_EQ(apply(page), 1);
    EXPECT_EQ(pending.SlaveAddress(), 1);
    EXPECT_EQ(pending.BaudRate(), 9600);
    EXPECT_EQ(pending.PowerMode(), 1);
    EXPECT_EQ(BusDelay, 50);
    // The second Apply wrote the delay 50 as 5.
    EXPECT_EQ(regs(10008, 5), (std::vector<std::uint16_t>{1, 1, 1, 5, 5}));
}

TEST_F(ConfigPages, ModbusPageOnFirmware106WithExtendedAddressingWritesQuietly)
{
    startDevice();
    TPendingLink pending;
    TpgModbusConfig page(*values);
    page.SetLinkRecorder(RecorderInto(pending));
    // Firmware 1.06 with extended addressing, where 508 is reserved.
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
    // This version's write failure is not rethrown; the settings are recorded and the globals
    // updated.
    EXPECT_NO_THROW(apply(page));
    sim->ClearFaults();
    EXPECT_EQ(pending.SlaveAddress(), 1);
    EXPECT_EQ(pending.BaudRate(), 9600);
    EXPECT_EQ(pending.PowerMode(), 0);
    EXPECT_EQ(BusDelay, 40);
}

TEST_F(ConfigPages, Screenshots)
{
    // Runs only when screenshots are enabled; each page gets the same size for comparable images.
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
    // The interval is long enough that the timer does not fire on its own.
    queue.tmrCheckQueue.setInterval(3600000); // the test ticks by hand
    // The view's device object, whose clock request the button queues.
    class TNoView : public IRv5RequestsHost
    {
        void SendMovie(const QString&) override {}
        bool SummaryShown() const override { return false; }
        void SetStatusText(const QString&) override {}
        void SetMainCaption(const QString&) override {}
        void ShowWait(const QString&) override {}
        void SetWaitMessage(const QString&) override {}
        void HideWait() override {}
        int TextWidth(const QString&, int) const override { return 0; }
        void ReturnToWelcome() override {}
        void ConfigFileLoadStarts() override {}
    } host;
    QObject view;
    TRv5Requests device(&queue, tier, appInfo.get(), host, &view);
    TpgSystemConfig page(*values);
    // Connects the page's clock button to the device object's clock request.
    ConnectClockSync(page, device);
    open(page);
    page.btnSC_SyncToComputerTime->click();
    ASSERT_EQ(queue.PendingKeys(), QStringList{QStringLiteral("MAIN;SYNCTIME")});
    // At most ten hand ticks drain the queue.
    for (int i = 0; i < 10 && queue.PendingCount() > 0; ++i)
        queue.tmrCheckQueueTimer();
    EXPECT_EQ(queue.PendingCount(), 0);
    // The send sound marks that the request went to the device.
    EXPECT_NE(std::find(ui->sounds.begin(), ui->sounds.end(), "wavSendData"), ui->sounds.end());
    // The device clock now holds the computer's month and day.
    EXPECT_EQ(reg(11002), QDate::currentDate().month());
    EXPECT_EQ(reg(11003), QDate::currentDate().day());
}

TEST_F(ConfigPages, WellsitePageTakesWhatTheDeviceCanStoreAsTheUserTypes)
{
    startDevice();
    TpgWellsiteInfo page(*values);
    open(page);
    const QString note = QStringLiteral("mmoWI_UserNote");
    struct Case
    {
        QString control, typed, shown;
    } cases[] = {
        {"edtWI_TagName", "Tag-123456789", "Tag-123456"},
        {"edtWI_CompanyName", "Caf\u00e9 \u20ac\u00ff\u6f22!", "Caf\u00e9 \u20ac!"},
        {note, "Line 1\nLine 2\u00ff", "Line 1\nLine 2"},
        {note, QString(70, u'n'), QString(64, u'n')},
        // A line break takes two of the 64 bytes and is never cut in half.
        {note, QStringLiteral("a\n").repeated(22), QStringLiteral("a\n").repeated(21) + "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The note is a QPlainTextEdit, so this lookup finds nothing for it and the else branch
        // types into it.
        if (auto* edit = page.findChild<QLineEdit*>(c.control)) {
            edit->clear();
            typeInto(edit, c.typed);
            EXPECT_EQ(edit->text(), c.shown);
        } else {
            page.mmoWI_UserNote->clear();
            typeInto(page.mmoWI_UserNote, c.typed);
            EXPECT_EQ(page.mmoWI_UserNote->toPlainText(), c.shown);
        }
    }
    // A paste into the note keeps what the device can store.
    page.mmoWI_UserNote->clear();
    // The tab and U+00FF are dropped from the paste.
    page.mmoWI_UserNote->insertPlainText(QStringLiteral("Line 1\nx\ty\u00ffz"));
    EXPECT_EQ(page.mmoWI_UserNote->toPlainText(), "Line 1\nxyz");
    // The filtered paste is one undo step.
    page.mmoWI_UserNote->undo(); // the paste is taken back whole
    EXPECT_EQ(page.mmoWI_UserNote->toPlainText(), "");
    page.mmoWI_UserNote->redo();
    EXPECT_EQ(page.mmoWI_UserNote->toPlainText(), "Line 1\nxyz");

    // The note's line break reaches the device as CR LF.
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    EXPECT_EQ(apply(page), 1);
    // 11 bytes of text with CR LF, then 53 bytes of 0xFF padding.
    EXPECT_EQ(deviceBytes(33024, 32), "Line 1\r\nxyz" + QByteArray(53, char(0xFF)));
    // The tag cut while typing is stored as shown.
    EXPECT_EQ(deviceBytes(32960, 32).mid(20, 10), "Tag-123456");
    open(page);
    EXPECT_EQ(page.mmoWI_UserNote->toPlainText(), "Line 1\nxyz");
}

TEST_F(ConfigPages, WellsitePageWritesBackWhatTheDeviceHoldsUntilTheUserChangesIt)
{
    startDevice();
    const QByteArray ff(1, char(0xFF));
    struct Held
    {
        int address; // the register of the field's first byte
        int width;
        QByteArray bytes;
        QString control, shown;
    } held[] = {
        {33024, 64, "Line 1\r\nLine 2", "mmoWI_UserNote", "Line 1\nLine 2"},
        {32928, 20, "Ac\x01me", "edtWI_CompanyName", "Ac\u0001me"},
        {32992 + 10, 20, "\tTab", "edtWI_SensorSerialNo", "\tTab"},
    };
    // Each held text is padded with 0xFF to its field's width.
    for (const Held& h : held)
        setDeviceBytes(h.address, h.bytes + ff.repeated(h.width - int(h.bytes.size())));
    TpgWellsiteInfo page(*values);
    open(page);
    for (const Held& h : held) {
        SCOPED_TRACE(h.control.toStdString());
        // Null for the note, whose text is read instead.
        const auto* edit = page.findChild<QLineEdit*>(h.control);
        EXPECT_EQ(edit ? edit->text() : page.mmoWI_UserNote->toPlainText(), h.shown);
    }

    // Another field changed: the Apply goes through and the held texts go back as they were.
    page.edtWI_SiteID->setText(QStringLiteral("Site 9"));
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    EXPECT_EQ(apply(page), 1);
    EXPECT_EQ(deviceBytes(32960, 32).left(20), "Site 9" + ff.repeated(14));
    for (const Held& h : held)
        EXPECT_EQ(deviceBytes(h.address, 10).left(h.bytes.size()), h.bytes)
            << h.control.toStdString();

    // The user extends the note: it is rewritten with its line break as CR LF.
    page.mmoWI_UserNote->moveCursor(QTextCursor::End);
    typeInto(page.mmoWI_UserNote, QStringLiteral("!"));
    ASSERT_EQ(page.CheckControls(), std::nullopt);
    EXPECT_EQ(apply(page), 1);
    EXPECT_EQ(deviceBytes(33024, 32), "Line 1\r\nLine 2!" + ff.repeated(49));

    // A changed field that keeps a character the device cannot store is refused by name.
    page.edtWI_CompanyName->end(false);
    typeInto(page.edtWI_CompanyName, QStringLiteral("!"));
    const auto failure = page.CheckControls();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message,
              "Invalid Data Value!\rCompany Name: at most 20 characters of the device's character "
              "set (no control characters, not \"\u00ff\").");
    EXPECT_EQ(failure->Control, page.edtWI_CompanyName);
}

TEST_F(ConfigPages, RefusalsNameTheFieldAndWhatItTakes)
{
    startDevice();
    DeviceFirmwareVersion = 1.23;
    TpgSystemConfig system(*values);
    TpgModbusConfig modbus(*values);
    TpgTurbineConfig turbine(*values);
    TpgWellsiteInfo wellsite(*values);
    for (TDevicePage* page :
         std::initializer_list<TDevicePage*>{&system, &modbus, &turbine, &wellsite})
        open(*page);
    // Enables the lock code so its empty text is checked.
    system.chkSC_KeyLock->setChecked(true);
    system.UpdatePageControls();
    const QString invalid = QStringLiteral("Invalid Data Value!\r");
    struct Case
    {
        TDevicePage* page;
        QLineEdit* edit;
        QString text, message;
    } cases[] = {
        {&system, system.edtSC_KeyLockCode, "",
         invalid + "Keypad Lock Code: one to four digits, 0000 to 9999."},
        {&modbus, modbus.edtMC_SlaveAddress, "",
         invalid + "Slave Address: a whole number from 1 to 65535."},
        {&modbus, modbus.edtMC_SlaveAddress, "0",
         invalid + "Slave Address: a whole number from 1 to 65535."},
        {&modbus, modbus.edtMC_SlaveAddress, "65536",
         invalid + "Slave Address: a whole number from 1 to 65535."},
        {&turbine, turbine.edtTI_LowFreqCutoff, "99999",
         invalid + "Low Freq. (Hz): a whole number from 0 to 65535."},
        {&turbine, turbine.edtTI_LowFlowCutoff, ".",
         invalid + "Low Flow Rate: a number of 0 or more, with \".\" as the decimal point."},
        {&wellsite, wellsite.edtWI_TagName, "\u00ff",
         invalid + "Tag Name: at most 10 characters of the device's character set (no control "
                   "characters, not \"\u00ff\")."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // Restored after each case, so ValidateDialog passes again and the next page starts clean.
        const QString before = c.edit->text();
        c.edit->setText(c.text);
        c.page->show();
        EXPECT_THROW(c.page->ValidateDialog(), ESpecialAbort);
        ASSERT_FALSE(ui->boxes.empty());
        EXPECT_EQ(ui->boxes.back().request.text, c.message);
        // A refusal focuses the refused edit.
        EXPECT_EQ(c.page->focusWidget(), c.edit);
        c.edit->setText(before);
        EXPECT_NO_THROW(c.page->ValidateDialog());
        c.page->hide();
    }
}

TEST_F(ConfigPages, TypedDurationsSnapToWhatTheDeviceStores)
{
    startDevice();
    TpgPulseOutput pulse(*values);
    TpgModbusConfig modbus(*values);
    open(pulse);
    open(modbus);
    struct Case
    {
        QSpinBox* box;
        const char* typed;
        int value;
    } cases[] = {
        {pulse.spnPO_PulseDuration, "999", 990}, {pulse.spnPO_PulseDuration, "20", 20},
        {modbus.spnMC_BusTimeout, "1234", 1230}, {modbus.spnMC_BusDelay, "35", 30},
        {pulse.spnPO_PulseDuration, "15", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.box->selectAll();
        typeInto(c.box, QString::fromLatin1(c.typed));
        // The value has snapped already, before Return.
        EXPECT_EQ(c.box->value(), c.value); // while typing
        QTest::keyClick(c.box, Qt::Key_Return);
        EXPECT_EQ(c.box->value(), c.value);
        // The text shows the snapped value with its " ms" suffix.
        EXPECT_EQ(c.box->text(), QStringLiteral("%1 ms").arg(c.value));
    }
    // 15 ms typed: the labels show what the device will do with the 10 ms it stores.
    pulse.UpdatePageControls();
    EXPECT_EQ(pulse.lblPO_MaxOutputFreq->text(), "Max. output frequency: 50.00 Hz");
    EXPECT_EQ(pulse.lblPO_MaxFlowRate->text(), "30000.000 bbl/min");
    EXPECT_EQ(apply(pulse), 1);
    EXPECT_EQ(reg(13002), 1);
    EXPECT_EQ(apply(modbus), 1);
    // Delay 3 and timeout 123, both stored in tens of ms.
    EXPECT_EQ(regs(10012, 2), (std::vector<std::uint16_t>{3, 123}));
}

TEST_F(ConfigPages, RefusalScreenshots)
{
    SKIP_UNLESS_SCREENSHOTS();
    startDevice();
    TpgModbusConfig modbus(*values);
    TpgWellsiteInfo wellsite(*values);
    const auto shoot = [&](TDevicePage& page, const char* name) {
        page.show();
        EXPECT_THROW(page.ValidateDialog(), ESpecialAbort);
        // The warning as the program shows it, over the middle of the page.
        const auto& request = ui->boxes.back().request;
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                        QString(request.text).replace(u'\r', u'\n'), QMessageBox::Ok);
        box.show();
        // Several rounds let the box lay out and paint before its grab.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QPixmap shot = page.grab();
        const QPixmap message = box.grab();
        QPainter painter(&shot);
        // Centres the message on the page image.
        const QRect where(
            QPoint((shot.width() - message.width()) / 2, (shot.height() - message.height()) / 2),
            message.size());
        painter.drawPixmap(where.topLeft(), message);
        painter.setPen(Qt::darkGray);
        painter.drawRect(where.adjusted(-1, -1, 0, 0));
        painter.end();
        QLabel picture;
        picture.setPixmap(shot);
        EXPECT_TRUE(SaveScreenshot(picture, QString::fromLatin1(name)));
    };
    for (TDevicePage* page : std::initializer_list<TDevicePage*>{&modbus, &wellsite}) {
        page->resize(640, 430);
        open(*page);
    }
    modbus.edtMC_SlaveAddress->clear();
    shoot(modbus, "page_02_ModbusConfig_refusal");
    // The note is valid, so the tag's tab is the refusal shown.
    wellsite.mmoWI_UserNote->setPlainText(QStringLiteral("First line\nSecond line"));
    wellsite.edtWI_TagName->setText(QStringLiteral("Tag\t7"));
    shoot(wellsite, "page_03_WellsiteInfo_refusal");
}
