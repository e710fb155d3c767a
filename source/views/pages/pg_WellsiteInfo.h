#pragma once
// The wellsite page (tsWellsiteInfo): ten texts of the site kept in the device's EEPROM.
#include "pc_WellsiteInfo.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

class TpgWellsiteInfo : public QWidget
{
    Q_OBJECT
  public:
    explicit TpgWellsiteInfo(QWidget* parent = nullptr);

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

    // The fields in the order of WellsiteFields().
    TWellsiteTexts FieldTexts() const;
    void SetFieldTexts(const TWellsiteTexts& texts);
    // The control of field i.
    QWidget* FieldControl(int i) const;
};
