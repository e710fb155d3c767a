#pragma once
// The wellsite page's ten text fields in the four 64-character texts of map 1001 ("User Config
// 1" to "User Config 4"). In the device a field ends at its first byte $FF (or zero); a field
// shorter than its width is stored padded with $FF, never with blanks or zeros, and the unused
// characters of a text are $FF as well (the view core's device-field rules).
#include "pd_wellfolder.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

constexpr int WellsiteTextLength = 64;
constexpr int WellsiteFieldCount = 10;
constexpr int WellsiteFirstVarID = 1296; // 1296 to 1299
constexpr int WellsiteTextCount = 4;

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
using TWellsiteBuffers = std::array<QByteArray, WellsiteTextCount>;

// The fields cut from the four texts' bytes (ReadConfigText's buffers, or the device's bytes);
// a field ends at its first $FF or zero byte.
TWellsiteTexts WellsiteFieldsFromBuffers(const TWellsiteBuffers& buffers);
// The four 64-byte texts of the fields, each field padded with $FF.
TWellsiteBuffers WellsiteBuffersFromFields(const TWellsiteTexts& fields);
// Per text, whether any of its fields differs between what the device holds and the edits: a
// text whose fields all stay is not rebuilt, so its bytes go back as the device holds them.
std::array<bool, WellsiteTextCount> WellsiteTextsChanged(const TWellsiteTexts& device,
                                                         const TWellsiteTexts& edited);
// Index of the first field the device cannot store (a character outside its set, the byte $FF,
// a control character, or more characters than the field holds), nullopt when all are fine.
std::optional<int> FirstInvalidWellsiteField(const TWellsiteTexts& fields);

// The main window's caption: AppTitle " - " the well name, or " - <No Well Name>".
QString WellCaptionText(const QString& appTitle, const QString& wellName);
