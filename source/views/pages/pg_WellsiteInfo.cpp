/*
 * Builds the wellsite page: a line edit for each field except the last, which is a multi-line
 * note, all taken in the order of WellsiteFields(). The texts move between the controls and the
 * device's config text variables by unpacking and packing fixed buffers. The note is tracked in
 * three strings. One gives an untouched note back as its exact stored text, one trims typing to
 * what the device can hold, and one records the text before the current edit. Only changed buffers
 * are written back, and the well name then updates WellName and the main window's caption.
 */
#include "pg_WellsiteInfo.h"

#include "Guarded.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pc_NumberText.h"
#include "pd_devchars.h"
#include "pd_mainwindow.h"
#include "pd_pageregistry.h"
#include "pd_valueaccessors.h"
#include "pd_viewrules.h"
#include "pg_DeviceFieldValidator.h"
#include "pg_PageWidgets.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

TpgWellsiteInfo::TpgWellsiteInfo(TValueAccessors& values, QWidget* parent)
    : TDevicePage(PageTable(dpWellsiteInfo), values, parent)
{
    auto* top = new QVBoxLayout(this);
    QFormLayout* form = nullptr;
    auto* site = MakeGroup(this, "grpWI_Site", QStringLiteral(" Wellsite Information "), form);
    // Every field but the last gets a line edit. The field's width is both its maximum length and
    // its validator's limit.
    std::array<QLineEdit*, WellsiteFieldCount - 1> edits{};
    for (int i = 0; i < WellsiteFieldCount - 1; ++i) {
        const TWellsiteField& f = WellsiteFields()[size_t(i)];
        QLineEdit* e = MakeEdit(site, f.Control);
        e->setMaxLength(f.Width);
        e->setValidator(new TDeviceFieldValidator(f.Width, e));
        form->addRow(QString::fromLatin1(f.Caption), e);
        edits[size_t(i)] = e;
    }
    // These assignments rely on the table order, the same order FieldControl lists, so the two
    // must change together.
    edtWI_CompanyName = edits[0];
    edtWI_WellName = edits[1];
    edtWI_SiteLocation = edits[2];
    edtWI_SiteID = edits[3];
    edtWI_TagName = edits[4];
    edtWI_LegalDescription = edits[5];
    edtWI_SensorModelNo = edits[6];
    edtWI_SensorSerialNo = edits[7];
    edtWI_MeasurementType = edits[8];
    const TWellsiteField& note = WellsiteFields()[WellsiteFieldCount - 1];
    mmoWI_UserNote = MakeNamed<QPlainTextEdit>(site, note.Control);
    // Tab moves focus on to the next control instead of inserting a tab character into the note.
    mmoWI_UserNote->setTabChangesFocus(true);
    mmoWI_UserNote->setMaximumHeight(60);
    mmoWI_UserNote->setPlaceholderText(QStringLiteral("up to %1 characters").arg(note.Width));
    form->addRow(QString::fromLatin1(note.Caption), mmoWI_UserNote);
    top->addWidget(site);
    top->addStretch();
    // Every change to the note, typed or pasted, runs noteChanged under guarded.
    connect(mmoWI_UserNote, &QPlainTextEdit::textChanged, this,
            [this] { guarded([this] { noteChanged(); }); });
}

TWellsiteTexts TpgWellsiteInfo::FieldTexts() const
{
    TWellsiteTexts texts;
    for (int i = 0; i < WellsiteFieldCount - 1; ++i)
        texts[size_t(i)] = static_cast<QLineEdit*>(FieldControl(i))->text();
    const QString note = mmoWI_UserNote->toPlainText();
    // An untouched note returns FNoteHeld as it is, so converting to the editor's text and back
    // can never change a stored note that nobody edited.
    texts[WellsiteFieldCount - 1] = note == FNoteShown ? FNoteHeld : MemoDeviceText(note);
    return texts;
}

void TpgWellsiteInfo::SetFieldTexts(const TWellsiteTexts& texts)
{
    for (int i = 0; i < WellsiteFieldCount - 1; ++i)
        static_cast<QLineEdit*>(FieldControl(i))->setText(texts[size_t(i)]);
    FNoteHeld = texts[WellsiteFieldCount - 1];
    {
        // The blocker stops this setPlainText from running noteChanged against an FNoteBefore from
        // the previous note.
        const QSignalBlocker quiet(mmoWI_UserNote);
        mmoWI_UserNote->setPlainText(MemoEditorText(FNoteHeld));
    }
    // Both copies come back from the editor rather than from MemoEditorText, so later comparisons
    // use exactly the text that toPlainText returns.
    FNoteShown = FNoteBefore = mmoWI_UserNote->toPlainText();
}

void TpgWellsiteInfo::noteChanged()
{
    const QString after = mmoWI_UserNote->toPlainText();
    // TypedMemoText compares the text before and after the edit, within the note's width, and
    // returns the text to keep with its cursor position.
    const TMemoEdit kept =
        TypedMemoText(FNoteBefore, after, WellsiteFields()[WellsiteFieldCount - 1].Width);
    if (kept.Text != after) {
        // The blocker stops the replacement below from running noteChanged again.
        const QSignalBlocker quiet(mmoWI_UserNote);
        // One step with the user's edit, so that Undo takes back both.
        QTextCursor cursor(mmoWI_UserNote->document());
        cursor.joinPreviousEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.insertText(kept.Text);
        cursor.endEditBlock();
        cursor.setPosition(kept.Cursor);
        mmoWI_UserNote->setTextCursor(cursor);
    }
    // Updated in both cases, so the next edit is judged against the text that was actually kept.
    FNoteBefore = mmoWI_UserNote->toPlainText();
}

QWidget* TpgWellsiteInfo::FieldControl(int i) const
{
    // The array is built on each call. i must be 0 to WellsiteFieldCount - 1, and the order must
    // match WellsiteFields().
    const std::array<QWidget*, WellsiteFieldCount> controls = {
        edtWI_CompanyName,     edtWI_WellName,         edtWI_SiteLocation,  edtWI_SiteID,
        edtWI_TagName,         edtWI_LegalDescription, edtWI_SensorModelNo, edtWI_SensorSerialNo,
        edtWI_MeasurementType, mmoWI_UserNote};
    return controls[size_t(i)];
}

namespace {

// Reads WellsiteTextCount config texts of WellsiteTextLength each, starting at rvUserConfigText1,
// and unpacks them into the fields.
TWellsiteTexts storedFields(const TValueAccessors& values)
{
    TWellsiteBuffers buffers;
    for (int i = 0; i < WellsiteTextCount; ++i)
        buffers[size_t(i)] = values.ReadConfigText(rvUserConfigText1 + i, WellsiteTextLength);
    return WellsiteFieldsFromBuffers(buffers);
}

} // namespace

void TpgWellsiteInfo::OnPutUIData()
{
    SetFieldTexts(storedFields(Values()));
    // WellName is set from the shown text through WellNameOrDefault, which decides what an empty
    // name becomes.
    WellName = WellNameOrDefault(edtWI_WellName->text());
}

void TpgWellsiteInfo::OnValidateDialog()
{
    FailValidation(CheckControls());
}

TPageCheck TpgWellsiteInfo::CheckControls() const
{
    // Fields are judged against the stored values, so only fields the user changed can fail. The
    // returned index also picks the control to focus.
    if (const auto field = FirstInvalidWellsiteField(storedFields(Values()), FieldTexts()))
        return TPageFailure{WellsiteFieldMessage(*field), FieldControl(*field)};
    return std::nullopt;
}

void TpgWellsiteInfo::OnGetUIData()
{
    TValueAccessors& values = Values();
    const TWellsiteTexts fields = FieldTexts();
    const TWellsiteBuffers buffers = WellsiteBuffersFromFields(fields);
    // Changes are found per buffer, and only changed buffers are written, so a buffer the user
    // left alone is never rewritten.
    const auto changed = WellsiteTextsChanged(storedFields(values), fields);
    for (int i = 0; i < WellsiteTextCount; ++i)
        if (changed[size_t(i)])
            values.PutStrValue(rvUserConfigText1 + i, DeviceTextFromBytes(buffers[size_t(i)]));
    const QString name = edtWI_WellName->text();
    WellName = WellNameOrDefault(name);
    // The caption is rebuilt from the raw text, while WellName goes through WellNameOrDefault.
    PostToMainWindow(WM_SETMAINCAPTION, 0, 0, WellCaptionText(AppTitle, name));
}
