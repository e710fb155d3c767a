#pragma once
// The validator of a device text field's edit (the wellsite page, the wizard's well name): only
// what the device can keep in the field gets in, its character set without the filler byte and
// control characters, up to the field's width. A text the device already holds is shown as it
// is, even where it breaks these rules (the page decides on Apply); leaving the field drops from
// it what the device cannot store (fixup).
#include <QValidator>

class TDeviceFieldValidator : public QValidator
{
  public:
    TDeviceFieldValidator(int width, QObject* parent);
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  private:
    int FWidth;
};
