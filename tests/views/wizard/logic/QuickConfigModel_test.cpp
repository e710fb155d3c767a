// The wizard's logic without widgets: sheet order, the values from and into the register variable
// table, the checks before Apply and the summary.
#include "QuickConfigModel.h"

#include "header.h"
#include "pd_devchars.h"
#include "pd_middle_rv5.h"

#include <gtest/gtest.h>

namespace {

class QuickConfigModelTest : public ::testing::Test
{
  protected:
    std::unique_ptr<TMiddle_RVDESK> tier;

    void SetUp() override
    {
        ResetSharedDeclarations();
        G_RegisterTableVer = 0;
        DeviceBaud = 9600;
        tier = std::make_unique<TMiddle_RVDESK>(1);
    }
    void TearDown() override
    {
        tier.reset();
        ResetSharedDeclarations();
    }
    TDataStore& table() { return tier->FDataStore; }
    void set(int map, int var, double v) { ASSERT_TRUE(table().SetValue(map, var, v)); }
    double get(int map, int var) { return table().LookupValue(map, var).value_or(-999); }
    // A table with every value the wizard reads.
    void fillTypical()
    {
        set(100, 1005, 1);
        set(100, 1006, 57920);
        table().SetStrValue(1007, 1347, QString("Well 9") + QString(14, QChar(0xFF)));
        set(100, 1019, 6);
        set(200, 1036, 2);
        set(201, 1052, 900);
        set(201, 1039, 2);
        set(201, 1038, 1);
        set(200, 1030, 0x21); // gal, standard flag
        set(200, 1031, 2);
        set(200, 1032, 0x12); // bbl, x1000
        set(200, 1033, 2);
        set(200, 1034, 1);
        set(301, 1073, 1);
        set(301, 1074, 1);
        set(301, 1075, 0);
        set(301, 1076, 150);
        set(300, 1065, 1);
        set(300, 1066, 5);
        set(300, 1067, 2);
        set(300, 1068, 0.25);
        set(100, 1009, 7);
        set(100, 1010, 6);
    }
};

TEST_F(QuickConfigModelTest, NextAndBackSkipTheSheetOfTheOtherInput)
{
    struct Case
    {
        int sheet;
        bool pulse;
        int next;
        int back;
    } cases[] = {
        {qsWelcome, false, qsWarning, -1},
        {qsWarning, false, qsIdentification, qsWelcome},
        {qsTime, true, qsInputSource, qsIdentification},
        {qsInputSource, false, qsKFactor, qsTime},
        {qsInputSource, true, qsPulseVolume, qsTime},
        {qsKFactor, false, qsDisplay, qsInputSource},
        {qsPulseVolume, true, qsDisplay, qsInputSource},
        {qsDisplay, false, qsAnalogOutput, qsKFactor},
        {qsDisplay, true, qsAnalogOutput, qsPulseVolume},
        {qsPulseOutput, true, qsModbus, qsAnalogOutput},
        {qsModbus, false, qsSummary, qsPulseOutput},
        {qsSummary, true, qsSummary, qsModbus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        EXPECT_EQ(QuickConfigNextSheet(c.sheet, c.pulse), c.next);
        EXPECT_EQ(QuickConfigBackSheet(c.sheet, c.pulse), c.back);
    }
    EXPECT_EQ(QuickConfigNextCaption(qsModbus), "&Next >");
    EXPECT_EQ(QuickConfigNextCaption(qsSummary), "&Apply");
    EXPECT_EQ(QuickConfigSheetTitle(qsModbus), "STEP 8 of 9:  Configure MODBUS® parameters");
}

TEST_F(QuickConfigModelTest, FillReadsEveryControlFromTheTable)
{
    fillTypical();
    const TQuickConfigValues v = FillWizardValues(*tier, {});
    EXPECT_EQ(v.SerialNo, "123456");
    EXPECT_EQ(v.WellName, "Well 9");
    EXPECT_EQ(v.ContractHour, 6);
    EXPECT_FALSE(v.PulseInput);
    EXPECT_EQ(v.KFactorText(), "900.00");
    EXPECT_EQ(v.KFactorUnits, 1);
    EXPECT_EQ(v.PulseVolumeUnits, 1);
    EXPECT_EQ(v.FlowTotalUnits, 1);    // flags dropped
    EXPECT_EQ(v.FlowTotalDecimals, 2); // 4 - 2
    EXPECT_EQ(v.FlowRateUnits, 2);
    EXPECT_EQ(v.FlowRateTimeBase, 2);
    EXPECT_EQ(v.FlowRateDecimals, 2); // 3 - 1
    EXPECT_EQ(v.FlowRateUnitsText(), "bbl/hr");
    EXPECT_TRUE(v.AnalogOutputEnabled);
    EXPECT_EQ(v.HighFlowText(), "150.0");
    EXPECT_TRUE(v.PulseOutputEnabled);
    EXPECT_EQ(v.PulseDurationMs, 50);
    EXPECT_EQ(v.OutputPulseVolumeText(), "0.25");
    EXPECT_EQ(v.ModbusAddress, 7);
    EXPECT_EQ(v.BaudIndex, 6);
}

TEST_F(QuickConfigModelTest, FillEdgeValues)
{
    struct Case
    {
        int map, var;
        double value;
        std::function<void(const TQuickConfigValues&)> check;
    } cases[] = {
        {201, 1052, 0, [](auto& v) { EXPECT_EQ(v.PulseVolumeText, "0"); }},
        {201, 1052, 2, [](auto& v) { EXPECT_EQ(v.PulseVolumeText, "0.5"); }},
        {201, 1052, 3, [](auto& v) { EXPECT_EQ(v.PulseVolumeText, "0.333333"); }},
        // Six decimals would show 0: as many as show the first digit.
        {201, 1052, 3e6, [](auto& v) { EXPECT_EQ(v.PulseVolumeText, "0.0000003"); }},
        {200, 1036, 0, [](auto& v) { EXPECT_TRUE(v.PulseInput); }},
        {200, 1036, 3, [](auto& v) { EXPECT_FALSE(v.PulseInput); }},
        {200, 1031, 0, [](auto& v) { EXPECT_EQ(v.FlowTotalDecimals, 3); }},
        {200, 1031, 4, [](auto& v) { EXPECT_EQ(v.FlowTotalDecimals, 0); }},
        {200, 1034, 0, [](auto& v) { EXPECT_EQ(v.FlowRateDecimals, 3); }},
        {300, 1066, 0, [](auto& v) { EXPECT_EQ(v.PulseDurationMs, 10); }},
        {300, 1066, 65535, [](auto& v) { EXPECT_EQ(v.PulseDurationMs, 655350); }},
        // Values outside a list keep a list item chosen.
        {100, 1019, 30, [](auto& v) { EXPECT_EQ(v.ContractHour, 0); }},
        {200, 1033, 9, [](auto& v) { EXPECT_EQ(v.FlowRateTimeBase, 0); }},
        {201, 1038, 65535, [](auto& v) { EXPECT_EQ(v.KFactorUnits, 0); }},
        {100, 1010, 65535, [](auto& v) { EXPECT_EQ(v.BaudIndex, 5); }}, // the link's 9600
        {100, 1009, 0, [](auto& v) { EXPECT_EQ(v.ModbusAddress, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1;%2 = %3").arg(c.map).arg(c.var).arg(c.value).toStdString());
        fillTypical();
        set(c.map, c.var, c.value);
        const TQuickConfigValues v = FillWizardValues(*tier, {});
        c.check(v);
        EXPECT_FALSE(ValidateWizardValues(v) && ValidateWizardValues(v)->Control.startsWith("cbx"));
    }
}

TEST_F(QuickConfigModelTest, StoreWritesTheTableAsTheDeviceKeepsIt)
{
    fillTypical();
    TQuickConfigValues v = FillWizardValues(*tier, {});
    v.WellName = "A<B";
    v.FlowTotalDecimals = 1;
    v.FlowRateDecimals = 0;
    v.PulseDurationMs = 1230;
    v.KFactor = 123.5;
    v.KFactorDecimals = 1;
    v.KFactorUnits = 4;
    v.BaudIndex = 5;
    v.ModbusAddress = 300;
    DeviceFirmwareVersion = 1.23;
    const TQuickConfigCommSettings comm = StoreWizardValues(*tier, v);
    EXPECT_EQ(get(200, 1031), 3); // 4 - item
    EXPECT_EQ(get(200, 1034), 3); // 3 - item
    EXPECT_EQ(get(300, 1066), 123);
    EXPECT_EQ(get(200, 1036), 1);
    EXPECT_EQ(get(201, 1037), 1);
    EXPECT_EQ(get(201, 1052), 123.5);
    EXPECT_EQ(get(201, 1038), 4);
    EXPECT_EQ(get(201, 1039), 1);
    EXPECT_EQ(get(200, 1030), 1); // the flags are cleared
    EXPECT_EQ(get(200, 1032), 2);
    EXPECT_EQ(get(100, 1007), 1);
    EXPECT_EQ(get(100, 1009), 300);
    EXPECT_EQ(get(100, 1010), 5);
    EXPECT_EQ(comm.PowerMode, 1);
    EXPECT_EQ(comm.SlaveAddress, 300);
    EXPECT_EQ(comm.Baud, 9600);
    const auto bytes = DeviceBytesFromText(*table().LookupStrValue(1007, 1347));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, QByteArray("A<B") + QByteArray(17, char(0xFF)));

    // Pulse input stores 1 / volume in the same factor, the pulse list's unit, amplifier 0; a
    // rate above 9600 baud is high power.
    v.PulseInput = true;
    v.PulseVolumeText = "0.25";
    v.PulseVolumeUnits = 3;
    v.BaudIndex = 6;
    const TQuickConfigCommSettings fast = StoreWizardValues(*tier, v);
    EXPECT_EQ(get(200, 1036), 0);
    EXPECT_EQ(get(201, 1052), 4);
    EXPECT_EQ(get(201, 1038), 3);
    EXPECT_EQ(get(100, 1007), 0);
    EXPECT_EQ(fast.PowerMode, 0);
    EXPECT_EQ(fast.Baud, 19200);
}

TEST_F(QuickConfigModelTest, ChecksBeforeApply)
{
    fillTypical();
    const TQuickConfigValues good = FillWizardValues(*tier, {});
    ASSERT_FALSE(ValidateWizardValues(good));
    const QString volume = "Invalid Data Value!\rVolume per input pulse must be greater than 0.";
    const QString reserved =
        "Invalid Data Value!\rReserved slave address. Please use a different address.";
    struct Case
    {
        const char* name;
        std::function<void(TQuickConfigValues&)> change;
        QString message; // empty: accepted
        QString control;
    } cases[] = {
        {"dot", [](auto& v) { v.PulseInput = true, v.PulseVolumeText = "."; }, volume,
         "edtPulseVolume"},
        {"0.", [](auto& v) { v.PulseInput = true, v.PulseVolumeText = "0."; }, volume,
         "edtPulseVolume"},
        {"1.2.3", [](auto& v) { v.PulseInput = true, v.PulseVolumeText = "1.2.3"; }, volume,
         "edtPulseVolume"},
        {"0", [](auto& v) { v.PulseInput = true, v.PulseVolumeText = "0"; }, volume,
         "edtPulseVolume"},
        {"negative", [](auto& v) { v.PulseInput = true, v.PulseVolumeText = "-1"; }, volume,
         "edtPulseVolume"},
        {"comma", [](auto& v) { v.PulseInput = true, v.PulseVolumeText = "0,5"; }, volume,
         "edtPulseVolume"},
        {".5", [](auto& v) { v.PulseInput = true, v.PulseVolumeText = ".5"; }, "", ""},
        {"untouched volume of factor 0",
         [](auto& v) {
             v.PulseInput = true, v.PulseVolumeText = "0";
             v.PulseVolumeAsRead = {{0, "0"}};
         },
         volume, "edtPulseVolume"},
        {"volume whose factor no float holds",
         [](auto& v) { v.PulseInput = true, v.PulseVolumeText = "0." + QString(40, '0') + "1"; },
         volume, "edtPulseVolume"},
        {"K 0", [](auto& v) { v.KFactor = 0; },
         "Invalid Data Value!\rK-Factor must be greater than 0.", "edtKFactor"},
        {"K 0 on pulse input",
         [](auto& v) { v.KFactor = 0, v.PulseInput = true, v.PulseVolumeText = "1"; }, "", ""},
        {"low = high", [](auto& v) { v.LowFlow = v.HighFlow = 5; },
         "Invalid Data Value!\rAnalog output low flow and high flow rates must be different.",
         "edtHighFlow"},
        {"low = high, off",
         [](auto& v) { v.LowFlow = v.HighFlow = 5, v.AnalogOutputEnabled = false; }, "", ""},
        {"pulse volume 0", [](auto& v) { v.OutputPulseVolume = 0; },
         "Invalid Data Value!\rScaled pulse volume per pulse must be greater than 0.",
         "edtOutputPulseVolume"},
        {"name of 20", [](auto& v) { v.WellName = QString(20, 'x'); }, "", ""},
        {"name of 21", [](auto& v) { v.WellName = QString(21, 'x'); },
         "Invalid Data Value!\r" + WellNameRuleText, "edtWellname"},
        {"name with ÿ", [](auto& v) { v.WellName = "Well ÿ"; },
         "Invalid Data Value!\r" + WellNameRuleText, "edtWellname"},
        {"name outside 1252", [](auto& v) { v.WellName = "Well 中"; },
         "Invalid Data Value!\r" + WellNameRuleText, "edtWellname"},
        {"name with €", [](auto& v) { v.WellName = "Well €"; }, "", ""},
        {"address 252", [](auto& v) { v.ModbusAddress = 252; }, reserved, "edtModbusAddress"},
        {"address 64764", [](auto& v) { v.ModbusAddress = 64764; }, reserved, "edtModbusAddress"},
        {"address 300", [](auto& v) { v.ModbusAddress = 300; }, "", ""},
        {"address 0", [](auto& v) { v.ModbusAddress = 0; },
         "Invalid Data Value!\rSlave address out of range. Address must be between 1 and 65535.",
         "edtModbusAddress"},
        {"no baud", [](auto& v) { v.BaudIndex = -1; },
         "Invalid Data Value!\rPlease choose an item of the list.", "cbxBaudRate"},
        {"no hour", [](auto& v) { v.ContractHour = 24; },
         "Invalid Data Value!\rPlease choose an item of the list.", "cbxContractHour"},
    };
    DeviceFirmwareVersion = 1.07;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQuickConfigValues v = good;
        c.change(v);
        const auto problem = ValidateWizardValues(v);
        EXPECT_EQ(problem ? problem->Message : QString(), c.message);
        EXPECT_EQ(problem ? problem->Control : QString(), c.control);
        if (problem) {
            EXPECT_THROW(StoreWizardValues(*tier, v), ERangeError);
        }
    }
    // The address rules follow the firmware of the connected device.
    TQuickConfigValues v = good;
    DeviceFirmwareVersion = 1.06;
    ExtAddressingEnabled = true;
    v.ModbusAddress = 508;
    EXPECT_EQ(ValidateWizardValues(v)->Message, reserved);
    DeviceFirmwareVersion = 1.05;
    v.ModbusAddress = 256;
    EXPECT_EQ(
        ValidateWizardValues(v)->Message,
        "Invalid Data Value!\rSlave address out of range. Address must be between 1 and 255.");
}

TEST_F(QuickConfigModelTest, SummaryRows)
{
    fillTypical();
    TQuickConfigValues v = FillWizardValues(*tier, {});
    v.WellName = "<b>A<B</b>";
    QStringList lines;
    for (const auto& row : BuildWizardSummary(v))
        lines << (row.Group ? "[" + row.Setting + "]" : row.Setting + ";" + row.Value);
    EXPECT_EQ(lines, QStringList({"[Identification]",
                                  "Well Name;_b>A_B_/b>",
                                  "[Time]",
                                  "Contract Hour;6:00 AM",
                                  "[Input]",
                                  "Input Source;Turbine",
                                  "K-Factor;900.00 pulses/gal",
                                  "[Display]",
                                  "Flow Total Decimals;000000.00",
                                  "Flow Total Units;gal",
                                  "Flow Rate Decimals;00000.0",
                                  "Flow Rate Units;bbl/hr",
                                  "[4-20 mA Output]",
                                  "Enabled;YES",
                                  "Low Flow Rate;0.0 bbl/hr",
                                  "High Flow Rate;150.0 bbl/hr",
                                  "[Scaled Pulse Output]",
                                  "Enabled;YES",
                                  "Pulse Duration;50 msec",
                                  "Volume Per Pulse;0.25 gal",
                                  "[Modbus Settings]",
                                  "Slave Address;7",
                                  "Baud Rate;19.2 Kbaud"}));
    v.PulseInput = true;
    v.PulseVolumeText = "0.5";
    v.PulseVolumeUnits = 3;
    const auto rows = BuildWizardSummary(v);
    EXPECT_EQ(rows[5].Value, "Pulse");
    EXPECT_EQ(rows[6].Setting, "Pulse Volume");
    EXPECT_EQ(rows[6].Value, "0.5 m³/pulse");
}

} // namespace
