#include "pc_GasCorrection.h"

#include "Trace.h"
#include "aga8.h"
#include "pd_conversions.h"
#include "pd_valueaccessors.h"

#include <QLocale>
#include <cmath>

const std::array<TGasDefault, 12>& GasCorrectionDefaults()
{
    using namespace GasVars;
    static const std::array<TGasDefault, 12> defaults{{
        {AtmosphericPress, 14.73},
        {AtmosphericPressUnits, 0},
        {BasePress, 14.73},
        {BasePressUnits, 0},
        {BaseTemp, 60},
        {BaseTempUnits, 1},
        {WorkingPress, 0},
        {WorkingPressUnits, 0},
        {WorkingTemp, 60},
        {WorkingTempUnits, 1},
        {BaseCompressibility, 1},
        {WorkingCompressibility, 1},
    }};
    return defaults;
}

void FillGasCorrectionDataDefaults(TValueAccessors& values)
{
    Trace::Send(QStringLiteral("FillGasCorrectionDataDefaults"));
    for (const TGasDefault& d : GasCorrectionDefaults())
        values.PutFloatValue(GasVars::Map, d.VarID, float(d.Value));
}

const std::array<TGasComponent, GasComponentCount>& GasComponents()
{
    static const std::array<TGasComponent, GasComponentCount> components{{
        {1260, "Methane", "edtGC_Methane", 0, 96.5222},
        {1261, "Nitrogen", "edtGC_Nitrogen", 1, 0.2595},
        {1262, "Carbon Dioxide", "edtGC_CarbonDioxide", 2, 0.5956},
        {1263, "Ethane", "edtGC_Ethane", 3, 1.8186},
        {1264, "Propane", "edtGC_Propane", 4, 0.4596},
        {1265, "Argon", "edtGC_Argon", 20, 0},
        {1266, "Water", "edtGC_Water", 5, 0},
        {1267, "Hydrogen Sulfide", "edtGC_HydrogenSulfide", 6, 0},
        {1268, "Hydrogen", "edtGC_Hydrogen", 7, 0},
        {1269, "Carbon Monoxide", "edtGC_CarbonMononxide", 8, 0},
        {1270, "Helium", "edtGC_Helium", 19, 0},
        {1271, "Oxygen", "edtGC_Oxygen", 9, 0},
        {1272, "i-Butane", "edtGC_iButane", 10, 0.0977},
        {1273, "n-Butane", "edtGC_nButane", 11, 0.1007},
        {1274, "i-Pentane", "edtGC_iPentane", 12, 0.0473},
        {1275, "n-Pentane", "edtGC_nPentane", 13, 0.0324},
        {1276, "n-Hexane", "edtGC_nHexane", 14, 0.0664},
        {1277, "n-Heptane", "edtGC_nHeptane", 15, 0},
        {1278, "n-Octane", "edtGC_nOctane", 16, 0},
        {1292, "n-Nonane", "edtGC_nNonane", 17, 0},
        {1293, "n-Decane", "edtGC_nDecane", 18, 0},
    }};
    return components;
}

void FillGasCompositionUIDefaults(TValueAccessors& values)
{
    Trace::Send(QStringLiteral("FillGasCompositionUIDefaults"));
    for (const TGasComponent& c : GasComponents())
        values.PutFloatValue(GasVars::Map, c.VarID, float(c.Default));
}

int CorrectionUnitCode(int code, bool enabled)
{
    return enabled ? (code | StandardVolumeBit) : (code & 0x1F);
}

double CompositionTotal(const std::array<double, GasComponentCount>& percents)
{
    // Summed in calculation order, as the page's array holds the edits.
    double total = 0;
    for (int index = 0; index < GasComponentCount; ++index)
        for (int i = 0; i < GasComponentCount; ++i)
            if (GasComponents()[i].Index == index)
                total += percents[i];
    return total;
}

QString CompositionTotalText(double total)
{
    return QLocale::c().toString(total, 'f', 5);
}

bool CompositionTotalIs100(double total)
{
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
