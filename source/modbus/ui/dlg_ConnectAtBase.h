#pragma once
// What the connect-at-address and direct-access dialogs share: a title, the slave address and
// the baud rate, remembered in the settings section "Connect At" that both dialogs use, so each
// opens with the address and rate last used in either.
#include "dlg_editorbase.h"

class QComboBox;
class QFormLayout;
class QLabel;
class TSpinEdit;

class TdlgConnectAtBase : public TdlgEditorBase
{
    Q_OBJECT
  public:
    TSpinEdit* spnSlaveAddress;
    QComboBox* cbxBaudRate;
    QLabel* lblTitle;

    // The rate of the baud table at the list's index.
    int SelectedBaud() const;

  protected:
    TdlgConnectAtBase(const QString& title, QWidget* parent);
    // Rows below the address and the baud rate.
    QFormLayout* Fields() const { return FFields; }
    // Reads the shared settings; descendants add theirs after calling it.
    void FormShow() override;
    // Writes the shared settings on every close, OK or Cancel alike.
    virtual void StoreSettings();
    void done(int result) override;

  private:
    // Every number field holds a number of its range; else a warning names the field, which
    // takes the focus.
    bool FieldsAreValid();
    QFormLayout* FFields;
};
