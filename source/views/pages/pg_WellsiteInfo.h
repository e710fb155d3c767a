#pragma once
// The wellsite page (tsWellsiteInfo): ten texts of the site kept in the device's EEPROM.
#include "pc_WellsiteInfo.h"
#include "pd_DevicePage.h"
#include "pg_PageFailure.h"

class QLineEdit;
class QPlainTextEdit;

class TpgWellsiteInfo : public TDevicePage
{
    Q_OBJECT
  public:
    explicit TpgWellsiteInfo(TValueAccessors& values, QWidget* parent = nullptr);

    // Every field the user changed must be text the device can store; the refusal names the
    // field and what it takes.
    TPageCheck CheckControls() const;

    QLineEdit* edtWI_CompanyName;
    QLineEdit* edtWI_WellName;
    QLineEdit* edtWI_SiteLocation;
    QLineEdit* edtWI_SiteID;
    QLineEdit* edtWI_TagName;
    QLineEdit* edtWI_LegalDescription;
    QLineEdit* edtWI_SensorModelNo;
    QLineEdit* edtWI_SensorSerialNo;
    QLineEdit* edtWI_MeasurementType;
    QPlainTextEdit* mmoWI_UserNote;

    // The fields in the order of WellsiteFields(), as the device keeps them (the note's line
    // breaks as CR LF; a note the user left as shown is the text it was shown from).
    TWellsiteTexts FieldTexts() const;
    void SetFieldTexts(const TWellsiteTexts& texts);
    // The control of field i.
    QWidget* FieldControl(int i) const;

  protected:
    // The four texts to the ten fields; the well name becomes the program's WellName.
    void OnPutUIData() override;
    void OnValidateDialog() override;
    // The fields to the texts (padded with $FF); WellName and the main window's caption follow.
    void OnGetUIData() override;

  private:
    // The note takes only what the device can store, up to its 64 bytes, as the user types.
    void noteChanged();
    QString FNoteHeld;   // the note as given to SetFieldTexts
    QString FNoteShown;  // the editor's text it was shown as
    QString FNoteBefore; // the editor's text before the current edit
};
