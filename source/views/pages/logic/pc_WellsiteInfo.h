#pragma once
// The wellsite page's ten text fields in the four 64-character texts of map 1001 ("User Config
// 1" to "User Config 4"). In the device a field ends at its first byte $FF (or zero); a field
// shorter than its width is stored padded with $FF, never with blanks or zeros, and the unused
// characters of a text are $FF as well.
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

constexpr int WellsiteTextLength = 64;
constexpr int WellsiteFieldCount = 10;
constexpr int WellsiteFirstVarID = 1296; // 1296 to 1299

struct TWellsiteField
{
    const char* Control; // objectName of the edit
    int VarID;
    int Offset; // first character in the text
    int Width;  // characters, the edit's maximum length
};

// Company, well, location | site ID, tag, legal description | sensor model, sensor serial,
// measurement type | user note.
const std::array<TWellsiteField, WellsiteFieldCount>& WellsiteFields();
// Index of the well-name field.
constexpr int WellNameField = 1;

using TWellsiteTexts = std::array<QString, WellsiteFieldCount>;

// The fields from the four texts as the device holds them (each at most 64 characters of the
// device's character set); a field ends at its first $FF or zero.
TWellsiteTexts WellsiteFieldsFromTexts(const std::array<QString, 4>& texts);
// The four 64-character texts of the fields, padded with $FF (as the character U+00FF).
std::array<QString, 4> WellsiteTextsFromFields(const TWellsiteTexts& fields);
// Index of the first field the device cannot store (a character outside its set, the byte $FF,
// a control character, or more characters than the field holds), nullopt when all are fine.
std::optional<int> FirstInvalidWellsiteField(const TWellsiteTexts& fields);

// The well name the program shows: the text, or "NO_WELLNAME" when it is empty.
QString WellNameOrDefault(const QString& wellName);
// The main window's caption: AppTitle " - " the well name, or " - <No Well Name>".
QString WellCaptionText(const QString& appTitle, const QString& wellName);
