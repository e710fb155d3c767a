#pragma once
// Small pieces the configuration pages share: controls named as the device view names them,
// labelled rows, and list combo boxes that show a device value outside their list as the raw
// number (an extra item) and give it back unchanged until the user picks an item.
#include "pd_tenmsspinbox.h"
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QWidget>

class QToolButton;

template <typename T> T* MakeNamed(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, bool readOnly = false);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text = {});
// A group box with a form layout, captioned as the device view captions its groups.
QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption, QFormLayout*& form);

// A read-only edit of a value entered through the value-entry dialog, and its edit button.
QLineEdit* MakeValueEdit(QWidget* parent, const char* name);
QToolButton* MakeValueEditButton(QWidget* parent, const char* name);

// Fills the combo box with the list's items; their data are their indexes.
void FillListCombo(QComboBox* combo, const QStringList& items);
// Selects the item of value, or an extra item showing the raw number when the list lacks it.
void SetListComboValue(QComboBox* combo, int value);
// The value of the selected item: its index, or the raw value of the extra item; deviceValue
// when nothing is selected.
int ListComboValue(const QComboBox* combo, int deviceValue);
// Whether the selected item is one of the list's own.
bool ListComboPicked(const QComboBox* combo);

// Only digits, at most the given count, get into the edit, typed or pasted.
void LimitToDigits(QLineEdit* edit, int digits);

// A named box of a duration the device keeps in units of 10 ms.
TTenMsSpinBox* MakeTenMsSpin(QWidget* parent, const char* name);
