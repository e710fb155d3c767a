#pragma once
// The K-factor page's device work without widgets: the backup of the settings into the device's
// EEPROM (maps 1002 and 1003) before new settings go out, and its retrieval.
#include "pc_KFactor.h"

#include <QDateTime>

class TValueAccessors;

class TKFactorDevice
{
  public:
    explicit TKFactorDevice(TValueAccessors& values);

    // Copies the settings as the device holds them (their shadow values, not the user's edits)
    // into the backup, stamped with now.
    void WriteBackup(const QDateTime& now);
    // Reads the backup from the device, as the page shows it. Its decimals become the settings'
    // in the table, or a write of the retrieved factor would cut it to the old ones; the table
    // keeps the device's other settings until the page gives its own. EConvertError when the
    // backup holds a factor type the page cannot show (the table's settings untouched then).
    TKFactorShown RetrieveBackup();

  private:
    TValueAccessors& FValues;
};
