// The gas correction group and the composition page without widgets: defaults, unit-code bit,
// conversions, correction factor, the component order and the total rule, and the group's rules.
#include "pc_GasCorrection.h"
#include "pc_OutputTest.h"

#include "aga8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string_view>

namespace {
// A quiet NaN stands for a blank or unreadable entry; the cases below expect every rule and range
// check to reject it.
const double NaN = std::nan("");

// Gives identical base and working conditions, so the correction factor is 1 and no rule fails;
// each rule case changes one field from here.
TGasCorrectionInputs equalConditions()
{
    TGasCorrectionInputs in;
    in.Conditions = {14.73, 0, 0, 0, 60, 1, 14.73, 0, 60, 1};
    return in;
}
} // namespace

TEST(GasCorrectionLogic, DefaultsAndTheDefaultComposition)
{
    // d.at() throws if an ID has no default, so each lookup also checks that the default exists;
    // 1295 is present even though the list ends at 1294.
    std::map<int, double> d;
    for (const TGasDefault& g : GasCorrectionDefaults())
        d[g.Var.VarID] = g.Value;
    EXPECT_EQ(GasCorrectionDefaults().front().Var.VarID, 1250);
    EXPECT_EQ(GasCorrectionDefaults().back().Var.VarID, 1294);
    EXPECT_EQ(d.at(1250), 14.73);
    EXPECT_EQ(d.at(1253), 14.73);
    EXPECT_EQ(d.at(1251), 0);
    EXPECT_EQ(d.at(1252), 60);
    EXPECT_EQ(d.at(1254), 60);
    EXPECT_EQ(d.at(1257), 1); // °F
    EXPECT_EQ(d.at(1259), 1);
    EXPECT_EQ(d.at(1294), 1);
    EXPECT_EQ(d.at(1295), 1);

    // percents is kept in page order and seen in calculation order; a count equal to
    // GasComponentCount means no two components share a calculation slot.
    std::array<double, GasComponentCount> percents{};
    std::array<bool, GasComponentCount> seen{};
    for (int i = 0; i < GasComponentCount; ++i) {
        percents[i] = GasComponents()[i].Default;
        seen[GasComponents()[i].Index] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), GasComponentCount);
    EXPECT_EQ(CompositionTotalText(CompositionTotal(percents)), QStringLiteral("100.00000"));
    EXPECT_TRUE(CompositionTotalIs100(CompositionTotal(percents)));

    // The page lists Argon sixth and Helium eleventh; the calculation has them last.
    EXPECT_STREQ(GasComponents()[5].Name, "Argon");
    EXPECT_EQ(GasComponents()[5].Index, 20);
    EXPECT_STREQ(GasComponents()[10].Name, "Helium");
    EXPECT_EQ(GasComponents()[10].Index, 19);
    EXPECT_EQ(GasComponents()[6].Index, 5); // Water
    // MoleFractionsOf moves each page percent into its calculation slot and divides it by 100:
    // Argon's 40 at page position 5 becomes x[20] = 0.4.
    percents = {};
    percents[5] = 40;  // Argon
    percents[10] = 60; // Helium
    const auto x = MoleFractionsOf(percents);
    EXPECT_DOUBLE_EQ(x[20], 0.4);
    EXPECT_DOUBLE_EQ(x[19], 0.6);
    EXPECT_EQ(x[5], 0);
}

TEST(GasCorrectionLogic, TotalRuleAtFiveDecimals)
{
    // Totals within half of the fifth decimal of 100 pass: 99.999996 rounds to 100.00000, but
    // 99.99999 does not.
    struct TCase
    {
        double Total;
        bool Passes;
    } cases[] = {{100, true},       {99.999996, true},  {100.000004, true}, {99.9999, false},
                 {99.99999, false}, {100.00001, false}, {0, false},         {NaN, false}};
    for (const TCase& t : cases)
        EXPECT_EQ(CompositionTotalIs100(t.Total), t.Passes) << t.Total;
    EXPECT_EQ(CompositionTotalText(99.9999), QStringLiteral("99.99990"));

    // Only an empty text or an exact "0" is rewritten as "0.00000"; "0.0" and "00" stay as they
    // were typed.
    QStringList texts{QString(), QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("5"),
                      QStringLiteral("00")};
    NormalizeGasCompositionTexts(texts);
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("0.00000"), QStringLiteral("0.00000"),
                           QStringLiteral("0.0"), QStringLiteral("5"), QStringLiteral("00")}));
}

// Each component's Var must match exactly one row of the version-0 register map, and that row's
// VarName must equal the component's name.
TEST(GasCorrectionLogic, EachComponentIsTheRegisterOfItsName)
{
    for (const TGasComponent& c : GasComponents()) {
        SCOPED_TRACE(c.Name);
        int found = 0;
        for (const TRegisterMapRow& r : RegisterMap_Ver0().Rows)
            if (r.MapID == c.Var.MapID && r.VarID == c.Var.VarID) {
                ++found;
                EXPECT_EQ(r.VarName, std::string_view(c.Name));
            }
        EXPECT_EQ(found, 1);
    }
}

// Setting the standard-volume flag ORs in 0x20 (1 becomes 33) and keeps 0x10; clearing it also
// drops the bits above it: 0xF3 becomes 0x13. Setting it twice changes nothing.
TEST(GasCorrectionLogic, StandardVolumeBitOfTheUnitCodes)
{
    EXPECT_EQ(CorrectionUnitCode(1, true), 33);
    EXPECT_EQ(CorrectionUnitCode(33, false), 1);
    EXPECT_EQ(CorrectionUnitCode(0x13, true), 0x33); // x1000 kept
    EXPECT_EQ(CorrectionUnitCode(0xF3, false), 0x13);
    EXPECT_EQ(CorrectionUnitCode(33, true), 33);
}

TEST(GasCorrectionLogic, ConversionsAndTheCorrectionFactor)
{
    TGasConditions c;
    // The expected 0.791035 MPa is 114.73 psi, which is 100 plus the 14.73 atmospheric; 519.67
    // with unit code 3 equals 60 °F, both 288.7055556 K (519.67 / 1.8).
    TGasConditionInputs in{14.73, 0, 100, 0, 60, 1, 101.325, 1, 519.67, 3};
    c.ComputeGasConditions(in);
    EXPECT_NEAR(c.FWorkingPressureMPa, 0.791035, 0.5e-6);
    EXPECT_NEAR(c.FWorkingTemperatureK, 288.7055556, 1e-6);
    EXPECT_NEAR(c.FBaseTemperatureK, 288.7055556, 1e-6);
    EXPECT_NEAR(c.FBasePressureMPa, 0.101325, 1e-12);

    const TGasCorrectionInputs eq = equalConditions();
    c.ComputeGasConditions(eq.Conditions);
    // With equal conditions and both compressibilities 1, the factor is exactly 1, and the checks
    // raise no fault.
    EXPECT_NEAR(CorrectionFactorOf(c, 1, 1), 1.0, 1e-12);
    EXPECT_FALSE(CheckGasCorrection(eq).has_value());
}

// Each case changes one field from equal conditions; CheckGasCorrection reports only the first
// rule that fails. The zero-pressure-and-zero-Z case shows the pressure rule is checked before the
// compressibility rule, and an unknown atmospheric unit 7 is reported as a pressure that is not
// above zero.
TEST(GasCorrectionLogic, RulesInTheirOrder)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TGasCorrectionInputs&)> Change;
        const char* Message;
        const char* Control;
    } cases[] = {
        {"zero atmospheric", [](auto& i) { i.Conditions.AtmosphericPress = 0; },
         "Atmospheric pressure must be greater than zero.", "edtKF_AtmosphericPress"},
        {"unknown atmospheric unit", [](auto& i) { i.Conditions.AtmosphericPressUnits = 7; },
         "Atmospheric pressure must be greater than zero.", "edtKF_AtmosphericPress"},
        {"zero base pressure, zero Z too",
         [](auto& i) {
             i.Conditions.BasePress = 0;
             i.BaseCompressibility = 0;
         },
         "Base pressure must be greater than zero.", "edtKF_BasePress"},
        {"blank working pressure", [](auto& i) { i.Conditions.WorkingPress = NaN; },
         "Absolute working pressure must be greater than zero.", "edtKF_WorkingPress"},
        {"-300 °C base",
         [](auto& i) {
             i.Conditions.BaseTemp = -300;
             i.Conditions.BaseTempUnits = 0;
         },
         "Base temperature must be above absolute zero.", "edtKF_BaseTemp"},
        {"0 K working",
         [](auto& i) {
             i.Conditions.WorkingTemp = 0;
             i.Conditions.WorkingTempUnits = 2;
         },
         "Working temperature must be above absolute zero.", "edtKF_WorkingTemp"},
        {"zero base Z", [](auto& i) { i.BaseCompressibility = 0; },
         "Base compressibility must be greater than zero.", "edtKF_BaseCompressibility"},
        {"zero working Z", [](auto& i) { i.WorkingCompressibility = 0; },
         "Working compressibility must be greater than zero.", "edtKF_WorkingCompressibility"},
    };
    for (const TCase& t : cases) {
        TGasCorrectionInputs in = equalConditions();
        t.Change(in);
        const auto fault = CheckGasCorrection(in);
        ASSERT_TRUE(fault.has_value()) << t.Name;
        // Each message starts with the "Invalid Data Value!" heading and a carriage return, and
        // Control names the edit that should take the focus.
        EXPECT_EQ(fault->Message,
                  QStringLiteral("Invalid Data Value!\r") + QString::fromUtf8(t.Message))
            << t.Name;
        EXPECT_STREQ(fault->Control, t.Control) << t.Name;
    }
}

// Only plain non-negative integers up to 16777216 (2^24) are pulse counts; a sign, a decimal
// point, an exponent or an empty text gives no value, while surrounding spaces are trimmed.
TEST(OutputTestLogic, PulseCountsAndCurrents)
{
    struct TCase
    {
        const char* Text;
        std::optional<int> Count;
    } cases[] = {{"0", 0},
                 {"1", 1},
                 {"16777216", 16777216},
                 {"16777217", {}},
                 {"99999999999", {}},
                 {"-1", {}},
                 {"1.5", {}},
                 {"1.0", {}},
                 {"", {}},
                 {"1e3", {}},
                 {" 12 ", 12},
                 {"+3", {}}};
    for (const TCase& t : cases)
        EXPECT_EQ(ParseTestPulseCount(QString::fromUtf8(t.Text)), t.Count) << t.Text;

    // Test currents run from 4 to 20 inclusive. LimitTestCurrent clamps to that range and turns
    // NaN into 4, and the text shows three decimals.
    EXPECT_TRUE(IsTestCurrent(4.0));
    EXPECT_TRUE(IsTestCurrent(20.0));
    EXPECT_TRUE(IsTestCurrent(12.5));
    EXPECT_FALSE(IsTestCurrent(3.999));
    EXPECT_FALSE(IsTestCurrent(20.001));
    EXPECT_FALSE(IsTestCurrent(NaN));
    EXPECT_EQ(LimitTestCurrent(2.5), 4.0);
    EXPECT_EQ(LimitTestCurrent(25), 20.0);
    EXPECT_EQ(LimitTestCurrent(NaN), 4.0);
    EXPECT_EQ(TestCurrentText(LimitTestCurrent(2.5)), QStringLiteral("4.000"));
    EXPECT_EQ(TestCurrentText(12.5), QStringLiteral("12.500"));
}
