#pragma once
// The RV-500 middle tier's maintenance operations (members of TMiddle_RVDESK and TMiddleTier,
// pd_middle_rv5.h): erasing the EEPROM, the clock offset, sample logs, the flow-total reset and
// the output tests. Here the texts they show.
#include <QString>

extern const QString ClearEEPROMCancelledMessage;
extern const QString ClearEEPROMDoneMessage;
extern const QString SampleDataQuestion;
extern const QString SampleDataDoneMessage;
extern const QString SampleDataFailedMessage;
