#pragma once
// Numbers typed or pasted into the pages' edits. Parsing is strict and ignores the system's
// locale: digits with at most one "." as the decimal point, a leading "-" only where the field
// takes negative values, blanks around the number allowed and nothing else. A key filter or a
// validator on the field is a convenience; these functions decide on Apply.
#include <QString>
#include <optional>

// The text as a decimal number, nullopt for anything else ("1.2.3", ".", "-", "1e5", "1,5").
std::optional<double> ParseDecimalText(const QString& text, bool allowNegative = false);
// The text as a whole number from minimum to maximum, nullopt otherwise.
std::optional<int> ParseIntegerText(const QString& text, int minimum, int maximum);

// The message of a field that holds no valid value.
inline const QString InvalidDataValueText = QStringLiteral("Invalid Data Value!");
// That message with a second line naming the field and what it takes:
// "Invalid Data Value!\rSlave Address: a whole number from 1 to 65535."
QString InvalidFieldMessage(const QString& caption, const QString& accepts);
// What a whole-number field takes: "a whole number from 1 to 65535.".
QString WholeNumberAccepts(int minimum, int maximum);
