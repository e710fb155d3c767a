#pragma once
// The wellsite page's ten text fields in the four 64-character texts from rvUserConfigText1
// ("User Config 1" to "User Config 4"). In the device a field ends at its first byte $FF (or zero);
// a field shorter than its width is stored padded with $FF, never with blanks or zeros, and the
// unused characters of a text are $FF as well (the view core's device-field rules). The texts here
// are as the device keeps them: the user note's line breaks are CR LF.
#include "pd_wellfolder.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

constexpr int WellsiteTextLength = 64;
constexpr int WellsiteFieldCount = 10;
constexpr int WellsiteTextCount = 4;

struct TWellsiteField
{
    const char* Control; // objectName of the edit
    int Text;            // the text it lies in, 0 to 3: rvUserConfigText1 + Text
    int Offset;          // first character in the text
    int Width;           // characters, the edit's maximum length
    const char* Caption;
    bool Memo = false; // the user note: line breaks kept as CR LF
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
// Whether field i can hold the text as the device stores it: characters of its set without $FF
// and without control characters, at most the field's width; the user note also takes line
// breaks as CR LF (two of its 64 bytes each).
bool IsWellsiteFieldText(int i, const QString& text);
// Index of the first field the user changed (edited differs from what the device holds) to a
// text it cannot hold, nullopt when all are fine. A field the user left as the device holds it
// is not checked: it goes back unchanged.
std::optional<int> FirstInvalidWellsiteField(const TWellsiteTexts& device,
                                             const TWellsiteTexts& edited);
// The refusal of field i: "Invalid Data Value!", then the field's caption and what it takes.
QString WellsiteFieldMessage(int i);

// The main window's caption: AppTitle " - " the well name, or " - <No Well Name>".
QString WellCaptionText(const QString& appTitle, const QString& wellName);
