#pragma once
// The gas volume-correction group of the K-factor page and the gas-composition page without
// widgets: the stored conditions with their defaults, the standard-volume bit of the unit codes,
// the correction factor the device applies, the 21 components in the page's order with their
// index in the compressibility calculation, the total rule, and the group's validation rules.
#include "pd_gasconditions.h"
#include "pd_middle_rv5_regmaps.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class TValueAccessors;

// One stored value and its default, in the order the defaults are stored.
struct TGasDefault
{
    TRegVar Var;
    double Value;
};
// 1250 14.73, 1255 psi, 1253 14.73, 1258 psi, 1254 60, 1259 °F, 1251 0, 1256 psi, 1252 60,
// 1257 °F, 1295 1, 1294 1.
const std::array<TGasDefault, 12>& GasCorrectionDefaults();
void FillGasCorrectionDataDefaults(TValueAccessors& values);

// A component of the composition, in the page's (and the variables') order.
struct TGasComponent
{
    TRegVar Var;
    const char* Name; // the register table's name
    const char* Edit; // the edit's objectName
    int Index;        // position in the compressibility calculation's mole fractions
    double Default;   // mole percent
};
constexpr int GasComponentCount = 21;
const std::array<TGasComponent, GasComponentCount>& GasComponents();
void FillGasCompositionUIDefaults(TValueAccessors& values);

// The volume and rate unit codes with the standard-volume flag (TUnitCode) set when correction
// is enabled; disabling clears the flag and every bit above it.
int CorrectionUnitCode(int code, bool enabled);

// The sum of the percentages (in component order); the total passes when it shows 100.00000.
double CompositionTotal(const std::array<double, GasComponentCount>& percents);
QString CompositionTotalText(double total);
bool CompositionTotalIs100(double total);
inline const QString CompositionTotalMsg =
    QStringLiteral("Invalid Data Value!\rThe gas constituents must sum to 100%.");
// Every text that is empty or "0" becomes "0.00000".
void NormalizeGasCompositionTexts(QStringList& texts);

// The correction group as typed: the condition inputs and the two compressibilities.
struct TGasCorrectionInputs
{
    TGasConditionInputs Conditions;
    double BaseCompressibility = 1;
    double WorkingCompressibility = 1;
};
// (Pwork / Pbase) x (Tbase / Twork) x (Zbase / Zwork) of converted conditions.
double CorrectionFactorOf(const TGasConditions& c, double zBase, double zWork);

// The rule that failed and the control it focuses.
struct TGasFault
{
    QString Message;
    const char* Control;
};
// The group's rules in their order (atmospheric, base and absolute working pressure, base and
// working temperature, base and working compressibility), on the conditions converted first.
std::optional<TGasFault> CheckGasCorrection(const TGasCorrectionInputs& in);

// The composition's mole fractions in calculation order (percent / 100).
std::array<double, GasComponentCount>
MoleFractionsOf(const std::array<double, GasComponentCount>& percentsInPageOrder);
