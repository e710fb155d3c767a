/*
 * Builds the named controls, groups and edits that the configuration pages share. It also keeps
 * the list combo boxes' extra raw item. SetListComboValue adds that item for a value outside the
 * list, ListComboValue returns its number, and ListComboPicked tells it apart from an item of the
 * list.
 */
#include "pg_PageWidgets.h"

#include "pc_ModbusConfig.h"

#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

// The data role that marks the extra item of a raw device value.
constexpr int RawRole = Qt::UserRole + 1;

} // namespace

QLineEdit* MakeEdit(QWidget* parent, const char* name, bool readOnly)
{
    auto* edit = MakeNamed<QLineEdit>(parent, name);
    edit->setReadOnly(readOnly);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = MakeNamed<QLabel>(parent, name);
    label->setText(text);
    return label;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption, QFormLayout*& form)
{
    auto* group = MakeNamed<QGroupBox>(parent, name);
    group->setTitle(caption);
    form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return group;
}

QToolButton* MakeValueEditButton(QWidget* parent, const char* name)
{
    auto* button = MakeNamed<QToolButton>(parent, name);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Edit device-compatible value"));
    return button;
}

// The validator is parented to the edit, so it goes with it. The empty text passes, since zero
// digits match; with digits 4, "1234" passes and "12345" does not.
void LimitToDigits(QLineEdit* edit, int digits)
{
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), edit));
}

QLineEdit* MakeValueEdit(QWidget* parent, const char* name)
{
    QLineEdit* edit = MakeEdit(parent, name, true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(120);
    return edit;
}

void FillListCombo(QComboBox* combo, const QStringList& items)
{
    combo->clear();
    // Each item's data is its index, so ListComboValue of a list item returns its position.
    for (int i = 0; i < items.size(); ++i)
        combo->addItem(items[i], i);
}

void SetListComboValue(QComboBox* combo, int value)
{
    // Earlier raw items are removed first. The loop walks backwards so a removal does not shift
    // the indexes still to be checked, which leaves at most one raw item after each call.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (combo->itemData(i, RawRole).toBool())
            combo->removeItem(i);
    // This matches the index data FillListCombo stored. For a three-item list, value 2 selects the
    // third item and value 7 is not found.
    const int index = combo->findData(value);
    if (index >= 0) {
        combo->setCurrentIndex(index);
        return;
    }
    // Value 7 becomes an item with text "7" and data 7, marked with RawRole and selected.
    combo->addItem(QString::number(value), value);
    combo->setItemData(combo->count() - 1, true, RawRole);
    combo->setCurrentIndex(combo->count() - 1);
}

int ListComboValue(const QComboBox* combo, int deviceValue)
{
    bool ok = false;
    const int value = combo->currentData().toInt(&ok);
    // An empty combo, no selection (index -1) or data that is not an int all give deviceValue
    // back.
    return combo->currentIndex() >= 0 && ok ? value : deviceValue;
}

bool ListComboPicked(const QComboBox* combo)
{
    // The raw item counts as not picked, so an untouched out-of-list value reads as false.
    return combo->currentIndex() >= 0 && !combo->currentData(RawRole).toBool();
}

TTenMsSpinBox* MakeTenMsSpin(QWidget* parent, const char* name)
{
    auto* spin = MakeNamed<TTenMsSpinBox>(parent, name);
    spin->setMaximumWidth(140);
    return spin;
}
