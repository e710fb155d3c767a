/*
 * Builds the gas-composition page: one number edit per component in two columns, a read-only
 * total, labels that repeat the K-factor page's base and working conditions, and Calculate and
 * Cancel buttons. OnPutUIData fills the edits from the value table, and every edit's typing reruns
 * UpdatePageControls to refresh the total, its colour and the condition labels. OnGetUIData puts
 * the edits' percents back into the table. Calculate normalizes, validates and stores the edits,
 * then turns the percents into mole fractions and runs Aga8Compressibility at the K-factor page's
 * base and working conditions. It hands both results to that page and shows it again; Cancel only
 * shows it again. The page holds a reference to the K-factor page and reads that page's edits and
 * combos directly.
 */
#include "pg_GasComposition.h"

#include "Guarded.h"
#include "UiService.h"
#include "aga8.h"
#include "movie_interface_protocol.h"
#include "pd_pageregistry.h"
#include "pg_KFactor.h"
#include "pg_NumberEdits.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Makes a tool button parented to parent, with its object name, caption and tooltip taken as
// Latin-1 text.
QToolButton* button(QWidget* parent, const char* name, const char* text, const char* hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setToolTip(QString::fromLatin1(hint));
    return b;
}
} // namespace

TpgGasComposition::TpgGasComposition(TValueAccessors& values, TpgKFactor& kfactor, QWidget* parent)
    : TDevicePage(PageTable(dpGasComposition), values, parent), FKFactor(kfactor)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Rows per column, rounded up so that an odd count puts the extra edit in the first column.
    // For 21 components this gives 11 rows: components 0 to 10 go in columns 0 and 1, and
    // components 11 to 20 in columns 2 and 3.
    const int rows = (GasComponentCount + 1) / 2;
    for (int i = 0; i < GasComponentCount; ++i) {
        const TGasComponent& c = GasComponents()[i];
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(c.Edit));
        InstallNumberEdit(e, false);
        connectGuarded(e, &QLineEdit::textEdited, this, [this] { UpdatePageControls(); });
        FComponentEdits[i] = e;
        // i % rows is the row inside the column, so the second column starts again at row 0.
        const int col = i < rows ? 0 : 2;
        grid->addWidget(new QLabel(QString::fromUtf8(c.Name), this), i % rows, col);
        grid->addWidget(e, i % rows, col + 1);
    }
    edtGC_Total = new QLineEdit(this);
    edtGC_Total->setObjectName(QStringLiteral("edtGC_Total"));
    edtGC_Total->setReadOnly(true);
    edtGC_Total->setAutoFillBackground(true);
    // The total goes under the second column at row rows, one past the last component row.
    grid->addWidget(new QLabel(QStringLiteral("Total"), this), rows, 2);
    grid->addWidget(edtGC_Total, rows, 3);
    layout->addLayout(grid);

    const auto label = [&](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblGC_BasePressure = label("lblGC_BasePressure");
    lblGC_WorkingPressure = label("lblGC_WorkingPressure");
    lblGC_BaseTemp = label("lblGC_BaseTemp");
    lblGC_WorkingTemp = label("lblGC_WorkingTemp");
    auto* conditions = new QGridLayout;
    conditions->addWidget(new QLabel(QStringLiteral("Base Pressure:"), this), 0, 0);
    conditions->addWidget(lblGC_BasePressure, 0, 1);
    conditions->addWidget(new QLabel(QStringLiteral("Working Pressure:"), this), 0, 2);
    conditions->addWidget(lblGC_WorkingPressure, 0, 3);
    conditions->addWidget(new QLabel(QStringLiteral("Base Temperature:"), this), 1, 0);
    conditions->addWidget(lblGC_BaseTemp, 1, 1);
    conditions->addWidget(new QLabel(QStringLiteral("Working Temperature:"), this), 1, 2);
    conditions->addWidget(lblGC_WorkingTemp, 1, 3);
    layout->addLayout(conditions);

    btnGC_CalculateAndCloseGasComp =
        button(this, "btnGC_CalculateAndCloseGasComp", "Calculate",
               "Calculate super-compressibility factor and return to K-Factor page.");
    btnGC_Cancel = button(this, "btnGC_Cancel", "Cancel",
                          "Return to K-Factor page without performing calculation.");
    connectGuarded(btnGC_CalculateAndCloseGasComp, &QToolButton::clicked, this,
                   [this] { btnGC_CalculateAndCloseGasCompClick(); });
    connectGuarded(btnGC_Cancel, &QToolButton::clicked, this, [this] { btnGC_CancelClick(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnGC_CalculateAndCloseGasComp);
    buttons->addWidget(btnGC_Cancel);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

// Matches the component's Index field (its place in the calculation), not its position on the
// page; gives nullptr when no component has that index.
QLineEdit* TpgGasComposition::ComponentEdit(int componentIndex) const
{
    for (int i = 0; i < GasComponentCount; ++i)
        if (GasComponents()[i].Index == componentIndex)
            return FComponentEdits[i];
    return nullptr;
}

// One number per edit, in the page's order, which is the order of GasComponents().
std::array<double, GasComponentCount> TpgGasComposition::percents() const
{
    std::array<double, GasComponentCount> p{};
    for (int i = 0; i < GasComponentCount; ++i)
        p[i] = EditNumber(FComponentEdits[i]);
    return p;
}

double TpgGasComposition::Total() const
{
    return CompositionTotal(percents());
}

// Gathers every edit's text, lets the free function of the same name rewrite the list, and sets
// only the edits whose text changed. The :: prefix calls that free function rather than this
// member.
void TpgGasComposition::NormalizeGasCompositionTexts()
{
    QStringList texts;
    for (QLineEdit* e : FComponentEdits)
        texts << e->text();
    ::NormalizeGasCompositionTexts(texts);
    for (int i = 0; i < GasComponentCount; ++i)
        if (FComponentEdits[i]->text() != texts[i])
            FComponentEdits[i]->setText(texts[i]);
}

void TpgGasComposition::FocusMethane()
{
    FComponentEdits[0]->setFocus(Qt::OtherFocusReason);
}

// A NaN first component is taken to mean no composition is stored, so the table is filled with
// defaults before anything is shown. Each percent is shown with five decimals.
void TpgGasComposition::OnPutUIData()
{
    TValueAccessors& v = Values();
    if (std::isnan(v.GetFloatValue(GasComponents()[0].Var)))
        FillGasCompositionUIDefaults(v);
    for (int i = 0; i < GasComponentCount; ++i)
        SetEditNumber(FComponentEdits[i], v.GetFloatValue(GasComponents()[i].Var), 5, 5);
}

void TpgGasComposition::OnUpdatePageControls()
{
    const double total = Total();
    edtGC_Total->setText(CompositionTotalText(total));
    // Grey text on a light background when CompositionTotalIs100 holds, white on red otherwise.
    QPalette p = edtGC_Total->palette();
    const bool ok = CompositionTotalIs100(total);
    p.setColor(QPalette::Base, ok ? QColor(0xE0, 0xDF, 0xE3) : QColor(0xFF, 0x00, 0x00));
    p.setColor(QPalette::Text, ok ? QColor(0x80, 0x80, 0x80) : QColor(0xFF, 0xFF, 0xFF));
    edtGC_Total->setPalette(p);
    const TpgKFactor& k = FKFactor;
    // The labels show the K-factor page's edit text and current unit caption, so they follow what
    // is typed there rather than what is stored. The base pressure gets " A" because it is
    // absolute.
    const auto pair = [](const QLineEdit* e, const QComboBox* c) {
        return QStringLiteral("%1 %2").arg(e->text(), c->currentText());
    };
    lblGC_WorkingPressure->setText(pair(k.edtKF_WorkingPress, k.cbxKF_WorkingPressUnits));
    lblGC_WorkingTemp->setText(pair(k.edtKF_WorkingTemp, k.cbxKF_WorkingTempUnits));
    lblGC_BasePressure->setText(pair(k.edtKF_BasePress, k.cbxKF_BasePressUnits) +
                                QStringLiteral(" A"));
    lblGC_BaseTemp->setText(pair(k.edtKF_BaseTemp, k.cbxKF_BaseTempUnits));
}

void TpgGasComposition::OnValidateDialog()
{
    // The total is the page's only check, and the refusal points at the total edit.
    if (!CompositionTotalIs100(Total()))
        FailValidation(CompositionTotalMsg, edtGC_Total);
}

void TpgGasComposition::OnGetUIData()
{
    TValueAccessors& v = Values();
    const auto p = percents();
    for (int i = 0; i < GasComponentCount; ++i)
        v.PutFloatValue(GasComponents()[i].Var, float(p[i]));
}

// Normalizing comes first, so the total that is checked, the percents that are stored and the
// fractions that are calculated all come from the same texts. The conditions are the ones
// btnKF_GasCompositionClick computed before opening this page. The results only reach the K-factor
// page's edits; the device is written when that page is applied.
void TpgGasComposition::btnGC_CalculateAndCloseGasCompClick()
{
    NormalizeGasCompositionTexts();
    ValidateDialog();
    GetUIData();
    const auto fractions = MoleFractionsOf(percents());
    std::copy(fractions.begin(), fractions.end(), Aga8MoleFractions.begin());
    const TGasConditions& c = FKFactor.GasConditions();
    FKFactor.SetCompressibilities(
        Aga8Compressibility(c.FBasePressureMPa, c.FBaseTemperatureK),
        Aga8Compressibility(c.FWorkingPressureMPa, c.FWorkingTemperatureK));
    FKFactor.Host().Movie(MovieInterface::kGC_Close);
    FKFactor.Host().Show(dpKFactor);
    UI().PlaySound(QStringLiteral("wavBtnApply"));
}

// Leaves the edits and the table as they are.
void TpgGasComposition::btnGC_CancelClick()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    FKFactor.Host().Movie(MovieInterface::kGC_Close);
    FKFactor.Host().Show(dpKFactor);
}
