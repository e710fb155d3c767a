/*
 * Holds the tables and widget-free rules of the gas-correction and gas-composition pages. It
 * writes default values through TValueAccessors, lists the 21 components, flags unit codes, totals
 * the composition, validates the correction group and turns page percentages into mole fractions.
 * The component table ties this together. Its Index field maps each page position to a calculation
 * position, and both CompositionTotal and MoleFractionsOf rely on that map.
 */
#include "pc_GasCorrection.h"

#include "Trace.h"
#include "aga8.h"
#include "pd_conversions.h"
#include "pd_valueaccessors.h"
#include "pd_viewlists.h"

#include <QLocale>
#include <cmath>

const std::array<TGasDefault, 12>& GasCorrectionDefaults()
{
    static const std::array<TGasDefault, 12> defaults{{
        {rvAtmosphericPress, 14.73},
        {rvAtmosphericPressUnits, 0},
        {rvBasePress, 14.73},
        {rvBasePressUnits, 0},
        {rvBaseTemp, 60},
        {rvBaseTempUnits, 1},
        {rvWorkingPress, 0},
        {rvWorkingPressUnits, 0},
        {rvWorkingTemp, 60},
        {rvWorkingTempUnits, 1},
        {rvBaseCompressibility, 1},
        {rvWorkingCompressibility, 1},
    }};
    return defaults;
}

void FillGasCorrectionDataDefaults(TValueAccessors& values)
{
    Trace::Send(QStringLiteral("FillGasCorrectionDataDefaults"));
    // Defaults are stored as floats, so values such as 14.73 are narrowed to single precision.
    for (const TGasDefault& d : GasCorrectionDefaults())
        values.PutFloatValue(d.Var, float(d.Value));
}

const std::array<TGasComponent, GasComponentCount>& GasComponents()
{
    // Page order differs from calculation order: Argon is sixth on the page but has index 20, and
    // Helium has index 19. The Index values cover 0 to 20 once each, and the default percentages
    // add up to exactly 100.
    static const std::array<TGasComponent, GasComponentCount> components{{
        {rvMethane, "Methane", "edtGC_Methane", 0, 96.5222},
        {rvNitrogen, "Nitrogen", "edtGC_Nitrogen", 1, 0.2595},
        {rvCarbonDioxide, "Carbon Dioxide", "edtGC_CarbonDioxide", 2, 0.5956},
        {rvEthane, "Ethane", "edtGC_Ethane", 3, 1.8186},
        {rvPropane, "Propane", "edtGC_Propane", 4, 0.4596},
        {rvArgon, "Argon", "edtGC_Argon", 20, 0},
        {rvWater, "Water", "edtGC_Water", 5, 0},
        {rvHydrogenSulfide, "Hydrogen Sulfide", "edtGC_HydrogenSulfide", 6, 0},
        {rvHydrogen, "Hydrogen", "edtGC_Hydrogen", 7, 0},
        {rvCarbonMonoxide, "Carbon Monoxide", "edtGC_CarbonMononxide", 8, 0},
        {rvHelium, "Helium", "edtGC_Helium", 19, 0},
        {rvOxygen, "Oxygen", "edtGC_Oxygen", 9, 0},
        {rvIButane, "i-Butane", "edtGC_iButane", 10, 0.0977},
        {rvNButane, "n-Butane", "edtGC_nButane", 11, 0.1007},
        {rvIPentane, "i-Pentane", "edtGC_iPentane", 12, 0.0473},
        {rvNPentane, "n-Pentane", "edtGC_nPentane", 13, 0.0324},
        {rvNHexane, "n-Hexane", "edtGC_nHexane", 14, 0.0664},
        {rvNHeptane, "n-Heptane", "edtGC_nHeptane", 15, 0},
        {rvNOctane, "n-Octane", "edtGC_nOctane", 16, 0},
        {rvNNonane, "n-Nonane", "edtGC_nNonane", 17, 0},
        {rvNDecane, "n-Decane", "edtGC_nDecane", 18, 0},
    }};
    return components;
}

void FillGasCompositionUIDefaults(TValueAccessors& values)
{
    Trace::Send(QStringLiteral("FillGasCompositionUIDefaults"));
    for (const TGasComponent& c : GasComponents())
        values.PutFloatValue(c.Var, float(c.Default));
}

int CorrectionUnitCode(int code, bool enabled)
{
    return enabled ? (code | TUnitCode::StandardBit)
                   : (code & (TUnitCode::UnitMask | TUnitCode::X1000Bit));
}

double CompositionTotal(const std::array<double, GasComponentCount>& percents)
{
    // Summed in calculation order, as the page's array holds the edits.
    double total = 0;
    // Each index from 0 to 20 appears once, so every percentage is added exactly once. Only the
    // order of the additions changes, and that affects the last digits of a floating-point sum.
    for (int index = 0; index < GasComponentCount; ++index)
        for (int i = 0; i < GasComponentCount; ++i)
            if (GasComponents()[i].Index == index)
                total += percents[i];
    return total;
}

QString CompositionTotalText(double total)
{
    // Uses five fixed decimals in the C locale, so the decimal separator is always a dot whatever
    // the user's locale.
    return QLocale::c().toString(total, 'f', 5);
}

bool CompositionTotalIs100(double total)
{
    // Comparing the rounded text gives a tolerance: 99.999996 shows as 100.00000 and passes, while
    // 99.99999 fails.
    return CompositionTotalText(total) == QStringLiteral("100.00000");
}

void NormalizeGasCompositionTexts(QStringList& texts)
{
    for (QString& t : texts)
        if (t.isEmpty() || t == QStringLiteral("0"))
            t = QStringLiteral("0.00000");
}

double CorrectionFactorOf(const TGasConditions& c, double zBase, double zWork)
{
    return GasCorrectionFactor(zBase, c.FBaseTemperatureK, c.FBasePressureMPa, zWork,
                               c.FWorkingTemperatureK, c.FWorkingPressureMPa);
}

std::optional<TGasFault> CheckGasCorrection(const TGasCorrectionInputs& in)
{
    TGasConditions c;
    c.ComputeGasConditions(in.Conditions);
    // A pressure with an unknown unit gives no value, which becomes NaN so the first rule fails.
    const double atmospheric =
        PressureToMPa(in.Conditions.AtmosphericPress, in.Conditions.AtmosphericPressUnits)
            .value_or(std::nan(""));
    const auto fault = [](const char* text, const char* control) {
        return TGasFault{QStringLiteral("Invalid Data Value!\r") + QString::fromUtf8(text),
                         control};
    };
    // Comparisons written so that NaN (a blank edit, an unknown unit) fails them.
    if (!(atmospheric > 0))
        return fault("Atmospheric pressure must be greater than zero.", "edtKF_AtmosphericPress");
    if (!(c.FBasePressureMPa > 0))
        return fault("Base pressure must be greater than zero.", "edtKF_BasePress");
    if (!(c.FWorkingPressureMPa > 0))
        return fault("Absolute working pressure must be greater than zero.", "edtKF_WorkingPress");
    if (!(c.FBaseTemperatureK > 0))
        return fault("Base temperature must be above absolute zero.", "edtKF_BaseTemp");
    if (!(c.FWorkingTemperatureK > 0))
        return fault("Working temperature must be above absolute zero.", "edtKF_WorkingTemp");
    if (!(in.BaseCompressibility > 0))
        return fault("Base compressibility must be greater than zero.",
                     "edtKF_BaseCompressibility");
    if (!(in.WorkingCompressibility > 0))
        return fault("Working compressibility must be greater than zero.",
                     "edtKF_WorkingCompressibility");
    return std::nullopt;
}

std::array<double, GasComponentCount>
MoleFractionsOf(const std::array<double, GasComponentCount>& percentsInPageOrder)
{
    std::array<double, GasComponentCount> fractions{};
    for (int i = 0; i < GasComponentCount; ++i)
        fractions[GasComponents()[i].Index] = percentsInPageOrder[i] / 100.0;
    return fractions;
}
