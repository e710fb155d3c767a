// The gas volume correction group of the K-factor page: its controls, its part of each page
// hook (after the K-factor part), the conversion of its inputs and the way to the
// gas-composition page.
#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "movie_interface_protocol.h"
#include "pd_viewlists.h"
#include "pg_GasComposition.h"
#include "pg_KFactor.h"
#include "pg_NumberEdits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <cmath>

namespace {

// Display patterns: pressures "0.#####", temperatures "0.0##", compressibilities "0.00000".
constexpr int PressMin = 0, PressMax = 5;
constexpr int TempMin = 1, TempMax = 3;
constexpr int ZDecimals = 5;

// allowSign tells InstallNumberEdit whether a minus sign may be typed. The temperatures and the
// working gauge pressure take one.
QLineEdit* numberEdit(QWidget* parent, const char* name, bool allowSign)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    InstallNumberEdit(e, allowSign);
    return e;
}

QComboBox* unitCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// Shows fallback in place of a NaN float, so a value that was never stored is displayed as 0
// pressure, 60 degrees or compressibility 1 without being written to the table.
double ifNaN(float v, double fallback)
{
    return std::isnan(v) ? fallback : double(v);
}

} // namespace

// Every control is parented to the group box. Toggling the enable box reruns UpdatePageControls,
// which enables or disables the rest of the group. The grid has the box and the atmospheric
// pressure in row 0, the headers in row 1, the base and working pairs in rows 2 to 4, and the
// button across all six columns in row 5.
QWidget* TpgKFactor::buildCorrectionGroup()
{
    grpGasCorrection = new QGroupBox(QStringLiteral(" Gas Volume Correction "), this);
    grpGasCorrection->setObjectName(QStringLiteral("grpGasCorrection"));
    QWidget* g = grpGasCorrection;
    chkKF_EnableCorrection = new QCheckBox(QStringLiteral("Enable volume correction"), g);
    chkKF_EnableCorrection->setObjectName(QStringLiteral("chkKF_EnableCorrection"));
    const QStringList& press = ViewLists::PressureUnits();
    const QStringList& temp = ViewLists::TemperatureUnits();
    edtKF_AtmosphericPress = numberEdit(g, "edtKF_AtmosphericPress", false);
    cbxKF_AtmosphericPressUnits = unitCombo(g, "cbxKF_AtmosphericPressUnits", press);
    edtKF_BasePress = numberEdit(g, "edtKF_BasePress", false);
    cbxKF_BasePressUnits = unitCombo(g, "cbxKF_BasePressUnits", press);
    edtKF_BaseTemp = numberEdit(g, "edtKF_BaseTemp", true);
    cbxKF_BaseTempUnits = unitCombo(g, "cbxKF_BaseTempUnits", temp);
    edtKF_BaseCompressibility = numberEdit(g, "edtKF_BaseCompressibility", false);
    // A gauge pressure below the atmosphere is negative.
    edtKF_WorkingPress = numberEdit(g, "edtKF_WorkingPress", true);
    cbxKF_WorkingPressUnits = unitCombo(g, "cbxKF_WorkingPressUnits", press);
    edtKF_WorkingTemp = numberEdit(g, "edtKF_WorkingTemp", true);
    cbxKF_WorkingTempUnits = unitCombo(g, "cbxKF_WorkingTempUnits", temp);
    edtKF_WorkingCompressibility = numberEdit(g, "edtKF_WorkingCompressibility", false);
    btnKF_GasComposition = new QToolButton(g);
    btnKF_GasComposition->setObjectName(QStringLiteral("btnKF_GasComposition"));
    btnKF_GasComposition->setText(QStringLiteral("Calculate compressibility from gas comp."));
    connectGuarded(btnKF_GasComposition, &QToolButton::clicked, this,
                   [this] { btnKF_GasCompositionClick(); });
    connectGuarded(chkKF_EnableCorrection, &QCheckBox::toggled, this,
                   [this] { UpdatePageControls(); });

    auto* grid = new QGridLayout(g);
    grid->addWidget(chkKF_EnableCorrection, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Atmospheric Pressure"), g), 0, 2);
    grid->addWidget(edtKF_AtmosphericPress, 0, 3);
    grid->addWidget(cbxKF_AtmosphericPressUnits, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("<b>Base</b>"), g), 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("<b>Working</b>"), g), 1, 3, 1, 2);
    // A null unit widget leaves its column empty, as the compressibility rows have no unit.
    const auto row = [&](int r, const char* base, QWidget* be, QWidget* bu, const char* work,
                         QWidget* we, QWidget* wu) {
        grid->addWidget(new QLabel(QString::fromUtf8(base), g), r, 0);
        grid->addWidget(be, r, 1);
        if (bu)
            grid->addWidget(bu, r, 2);
        grid->addWidget(new QLabel(QString::fromUtf8(work), g), r, 3, Qt::AlignRight);
        grid->addWidget(we, r, 4);
        if (wu)
            grid->addWidget(wu, r, 5);
    };
    row(2, "Pressure (absolute)", edtKF_BasePress, cbxKF_BasePressUnits, "Pressure (gauge)",
        edtKF_WorkingPress, cbxKF_WorkingPressUnits);
    row(3, "Temperature", edtKF_BaseTemp, cbxKF_BaseTempUnits, "Temperature", edtKF_WorkingTemp,
        cbxKF_WorkingTempUnits);
    row(4, "Compressibility", edtKF_BaseCompressibility, nullptr, "Compressibility",
        edtKF_WorkingCompressibility, nullptr);
    grid->addWidget(btnKF_GasComposition, 5, 0, 1, 6);
    return grpGasCorrection;
}

// The enable box follows the standard flag of the T1 volume unit code; a missing code reads as 0.
// A NaN atmospheric pressure is taken as "never stored" and fills both the correction defaults and
// the composition defaults into the table before anything is shown.
void TpgKFactor::putCorrectionUIData()
{
    TValueAccessors& v = Values();
    chkKF_EnableCorrection->setChecked(
        TUnitCode{v.TryGetIntValue(rvT1VolumeUnits).value_or(0)}.Standard());
    if (std::isnan(v.GetFloatValue(rvAtmosphericPress))) {
        FillGasCorrectionDataDefaults(v);
        FillGasCompositionUIDefaults(v);
    }
    SetEditNumber(edtKF_AtmosphericPress, v.GetFloatValue(rvAtmosphericPress), PressMin, PressMax);
    SetUnitCombo(cbxKF_AtmosphericPressUnits, v.TryGetIntValue(rvAtmosphericPressUnits));
    SetEditNumber(edtKF_WorkingPress, ifNaN(v.GetFloatValue(rvWorkingPress), 0), PressMin,
                  PressMax);
    SetUnitCombo(cbxKF_WorkingPressUnits, v.TryGetIntValue(rvWorkingPressUnits));
    SetEditNumber(edtKF_WorkingTemp, ifNaN(v.GetFloatValue(rvWorkingTemp), 60), TempMin, TempMax);
    SetUnitCombo(cbxKF_WorkingTempUnits, v.TryGetIntValue(rvWorkingTempUnits));
    SetEditNumber(edtKF_BasePress, ifNaN(v.GetFloatValue(rvBasePress), 0), PressMin, PressMax);
    SetUnitCombo(cbxKF_BasePressUnits, v.TryGetIntValue(rvBasePressUnits));
    SetEditNumber(edtKF_BaseTemp, ifNaN(v.GetFloatValue(rvBaseTemp), 60), TempMin, TempMax);
    SetUnitCombo(cbxKF_BaseTempUnits, v.TryGetIntValue(rvBaseTempUnits));
    // Compressibilities are shown with exactly five decimals, the same as SetCompressibilities
    // uses.
    SetEditNumber(edtKF_WorkingCompressibility, ifNaN(v.GetFloatValue(rvWorkingCompressibility), 1),
                  ZDecimals, ZDecimals);
    SetEditNumber(edtKF_BaseCompressibility, ifNaN(v.GetFloatValue(rvBaseCompressibility), 1),
                  ZDecimals, ZDecimals);
}

// Every control of the group except the enable box itself follows the box.
void TpgKFactor::updateCorrectionControls()
{
    const bool on = chkKF_EnableCorrection->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             edtKF_AtmosphericPress, cbxKF_AtmosphericPressUnits, edtKF_WorkingPress,
             cbxKF_WorkingPressUnits, edtKF_WorkingTemp, cbxKF_WorkingTempUnits, edtKF_BasePress,
             cbxKF_BasePressUnits, edtKF_BaseTemp, cbxKF_BaseTempUnits, edtKF_BaseCompressibility,
             edtKF_WorkingCompressibility, btnKF_GasComposition})
        w->setEnabled(on);
}

// Reads the edits rather than the table. Each unit combo's choice is composed by UnitComboValue
// with the table's code, or with -1 when the table has none. The true argument reads the signed
// edits.
TGasCorrectionInputs TpgKFactor::CorrectionInputs() const
{
    const TValueAccessors& v = Values();
    const auto unit = [&](const QComboBox* c, TRegVar var) {
        return UnitComboValue(c, v.TryGetIntValue(var).value_or(-1));
    };
    TGasCorrectionInputs in;
    in.Conditions.AtmosphericPress = EditNumber(edtKF_AtmosphericPress);
    in.Conditions.AtmosphericPressUnits =
        unit(cbxKF_AtmosphericPressUnits, rvAtmosphericPressUnits);
    in.Conditions.WorkingPress = EditNumber(edtKF_WorkingPress, true);
    in.Conditions.WorkingPressUnits = unit(cbxKF_WorkingPressUnits, rvWorkingPressUnits);
    in.Conditions.WorkingTemp = EditNumber(edtKF_WorkingTemp, true);
    in.Conditions.WorkingTempUnits = unit(cbxKF_WorkingTempUnits, rvWorkingTempUnits);
    in.Conditions.BasePress = EditNumber(edtKF_BasePress);
    in.Conditions.BasePressUnits = unit(cbxKF_BasePressUnits, rvBasePressUnits);
    in.Conditions.BaseTemp = EditNumber(edtKF_BaseTemp, true);
    in.Conditions.BaseTempUnits = unit(cbxKF_BaseTempUnits, rvBaseTempUnits);
    in.BaseCompressibility = EditNumber(edtKF_BaseCompressibility);
    in.WorkingCompressibility = EditNumber(edtKF_WorkingCompressibility);
    return in;
}

// Recomputes FGasConditions from the conditions typed now. Validation, the gas-composition page
// and CorrectionFactorOf all read this shared state, so it must be computed before each of them.
void TpgKFactor::ComputeGasConditions()
{
    FGasConditions.ComputeGasConditions(CorrectionInputs().Conditions);
}

// Each volume unit code the table holds is rewritten with the enable box's state by
// CorrectionUnitCode; a code the table lacks is not created. The correction factor is computed and
// stored only while correction is on; when it is off, the stored factor stays. The unit codes are
// stored in every case.
void TpgKFactor::getCorrectionUIData()
{
    TValueAccessors& v = Values();
    const bool on = chkKF_EnableCorrection->isChecked();
    for (const TRegVar var : {rvT1VolumeUnits, rvT1RateVolumeUnits})
        if (const auto code = v.TryGetIntValue(var))
            v.PutIntValue(var, CorrectionUnitCode(*code, on));
    const TGasCorrectionInputs in = CorrectionInputs();
    if (on) {
        ComputeGasConditions();
        const double cf =
            CorrectionFactorOf(FGasConditions, in.BaseCompressibility, in.WorkingCompressibility);
        v.PutFloatValue(rvT1CorrectionFactor, float(cf));
        Trace::Send(QStringLiteral("Correction Factor: %1").arg(cf, 0, 'g'));
    }
    // An edit left without a number keeps what the device holds: a NaN atmospheric pressure
    // would read as "never stored" next time and replace the composition by the defaults.
    const auto number = [&](TRegVar var, double value) {
        if (!std::isnan(value))
            v.PutFloatValue(var, float(value));
    };
    const TGasConditionInputs& c = in.Conditions;
    number(rvAtmosphericPress, c.AtmosphericPress);
    v.PutIntValue(rvAtmosphericPressUnits, c.AtmosphericPressUnits);
    number(rvBasePress, c.BasePress);
    v.PutIntValue(rvBasePressUnits, c.BasePressUnits);
    number(rvBaseTemp, c.BaseTemp);
    v.PutIntValue(rvBaseTempUnits, c.BaseTempUnits);
    number(rvWorkingPress, c.WorkingPress);
    v.PutIntValue(rvWorkingPressUnits, c.WorkingPressUnits);
    number(rvWorkingTemp, c.WorkingTemp);
    v.PutIntValue(rvWorkingTempUnits, c.WorkingTempUnits);
    number(rvBaseCompressibility, in.BaseCompressibility);
    number(rvWorkingCompressibility, in.WorkingCompressibility);
}

// Validation runs first, so the composition page opens only with inputs that passed. Nothing
// switches when no composition page has been set. ComputeGasConditions gives Calculate the
// conditions it later reads through GasConditions().
void TpgKFactor::btnKF_GasCompositionClick()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    ValidateDialog();
    if (!FComposition)
        return;
    FComposition->PutUIData();
    ComputeGasConditions();
    FComposition->UpdatePageControls();
    // The view's current page stays dpKFactor: Apply and OK on the composition act on this page.
    FHost.Movie(MovieInterface::kGC);
    FHost.Show(dpGasComposition);
    FComposition->FocusMethane();
}

// Writes into the edits only, with five decimals; the table gets the values at the next GetUIData.
void TpgKFactor::SetCompressibilities(double zBase, double zWork)
{
    SetEditNumber(edtKF_BaseCompressibility, zBase, ZDecimals, ZDecimals);
    SetEditNumber(edtKF_WorkingCompressibility, zWork, ZDecimals, ZDecimals);
}
