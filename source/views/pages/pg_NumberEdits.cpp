/*
 * Shows numbers in QLineEdits through a trimmed display pattern and keeps the exact value as
 * dynamic properties on the edit. EditNumber returns that kept value while the text still matches
 * what was shown. Unit combos append a raw item, marked with a private item-data role, for a
 * device index the list does not hold, and drop it again on the next SetUnitCombo.
 */
#include "pg_NumberEdits.h"

#include "pc_NumberText.h"
#include "pd_DevicePage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <cmath>

namespace {
constexpr char kNumber[] = "rvNumber";
constexpr char kNumberText[] = "rvNumberText";
} // namespace

QString FormatNumberPattern(double value, int minDecimals, int maxDecimals)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    // The value is formatted with maxDecimals, then trailing zeros are cut down to minDecimals;
    // for example, 2.0 at (0, 2) goes "2.00", "2.0", "2." and then "2", and 1.5 at (1, 3) goes
    // "1.500" to "1.5".
    QString t = QLocale::c().toString(value, 'f', maxDecimals);
    if (t.contains(QLatin1Char('.'))) {
        const int point = int(t.indexOf(QLatin1Char('.')));
        while (t.size() > point + 1 + minDecimals && t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // A small negative value such as -0.001 at (0, 2) formats as "-0.00" and trims to "-0", which
    // is shown as "0".
    if (t == QStringLiteral("-0"))
        t = QStringLiteral("0");
    return t;
}

void SetEditNumber(QLineEdit* edit, double value, int minDecimals, int maxDecimals)
{
    const QString text = FormatNumberPattern(value, minDecimals, maxDecimals);
    edit->setText(text);
    edit->setProperty(kNumber, value);
    edit->setProperty(kNumberText, text);
}

double EditNumber(const QLineEdit* edit, bool allowSign)
{
    const QString text = edit->text();
    // The match is on text only, so a user who retypes exactly the shown text still gets the kept,
    // unrounded value.
    if (edit->property(kNumberText).toString() == text && edit->property(kNumber).isValid())
        return edit->property(kNumber).toDouble();
    return ParseDecimalText(text, allowSign).value_or(std::nan(""));
}

void InstallNumberEdit(QLineEdit* edit, bool allowSign)
{
    // Unsigned edits get InstallEnsurePositive instead of the pattern below.
    if (!allowSign) {
        InstallEnsurePositive(edit);
        return;
    }
    // Allows an optional leading minus, digits and at most one point; the validator is parented to
    // the edit.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), edit));
}

namespace {
constexpr int kRawItemRole = Qt::UserRole + 1;
}

void SetUnitCombo(QComboBox* combo, std::optional<int> index)
{
    // Raw items left by an earlier call are removed first, walking backwards so the remaining
    // indexes stay valid.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (combo->itemData(i, kRawItemRole).toBool())
            combo->removeItem(i);
    if (index && *index >= 0 && *index < combo->count()) {
        combo->setCurrentIndex(*index);
        return;
    }
    // An out-of-range index shows as its number; a missing index shows "***". The item is marked
    // raw and selected.
    combo->addItem(index ? QString::number(*index) : QStringLiteral("***"));
    combo->setItemData(combo->count() - 1, true, kRawItemRole);
    combo->setCurrentIndex(combo->count() - 1);
}

bool UnitComboPicked(const QComboBox* combo)
{
    const int i = combo->currentIndex();
    // An empty combo (index -1) also counts as not picked.
    return i >= 0 && !combo->itemData(i, kRawItemRole).toBool();
}

int UnitComboValue(const QComboBox* combo, int current)
{
    return UnitComboPicked(combo) ? combo->currentIndex() : current;
}
