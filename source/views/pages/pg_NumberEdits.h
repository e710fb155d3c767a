#pragma once
// Number edits of the K-factor and gas-composition pages (multipoint cells, gas conditions,
// compositions). An edit shows its value in a display pattern ("0.##", "0.#####", "0.0##",
// "0.00000") but keeps the value itself: as long as the user has not changed the text, the value
// read back is the exact one shown, so a value the pattern rounds is never written back rounded.
#include <QString>
#include <optional>

class QLineEdit;

// "0.##" is (0, 2), "0.0##" is (1, 3), "0.00000" is (5, 5); NaN shows "NAN".
QString FormatNumberPattern(double value, int minDecimals, int maxDecimals);
void SetEditNumber(QLineEdit* edit, double value, int minDecimals, int maxDecimals);
// The kept value while the text is the one shown; else the text read strictly in the C locale
// (a leading "-" only where allowed); NaN for a text that is no number.
double EditNumber(const QLineEdit* edit, bool allowSign = false);
// Lets only digits, one "." and, when allowSign, a leading "-" in, typed or pasted.
void InstallNumberEdit(QLineEdit* edit, bool allowSign);

class QComboBox;
// A unit list that shows a device index outside the list as the raw number (an extra item).
void SetUnitCombo(QComboBox* combo, std::optional<int> index);
// The picked item's index, or current when the raw item (or nothing) is selected.
int UnitComboValue(const QComboBox* combo, int current);
// A list item is picked (not the raw item, not nothing).
bool UnitComboPicked(const QComboBox* combo);
