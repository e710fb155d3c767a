#pragma once
// The wellsite page (tsWellsiteInfo): ten texts of the site kept in the device's EEPROM.
#include "pc_WellsiteInfo.h"
#include "pg_PageFailure.h"

#include <QWidget>

class QLineEdit;
class TValueAccessors;
class QPlainTextEdit;

class TpgWellsiteInfo : public QWidget
{
    Q_OBJECT
  public:
    explicit TpgWellsiteInfo(QWidget* parent = nullptr);

    // Map 1001's four texts to the ten fields; returns the well name shown.
    QString PutUIData(const TValueAccessors& values);
    // Every field must be text the device can store.
    TPageCheck CheckControls() const;
    // The fields to the four texts (padded with $FF); returns the well name stored.
    QString GetUIData(TValueAccessors& values) const;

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
