#pragma once
// What the try-out unit holds (rv500sim --history): the logs of a meter some weeks in service,
// so that a person trying the program finds records in every log table, trend and export. The
// flow logs are PutPlausibleFlowLogs'; the event log tells how the unit was set up on the day it
// was installed, how a K-factor was corrected after a proving, and of one restart. Each change
// is on a register variable whose changes the device logs, and its new value is the one the
// unit's memory holds, so install the memory first (and the logs: TSimLogs::Install).
#include "sim_device.h"

#include <QDateTime>

void PutServiceHistory(TSimDevice& d, const QDateTime& now);
