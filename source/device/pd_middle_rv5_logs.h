#pragma once
// The RV-500 middle tier's log downloads, marking as read and user events (the operations are
// members of TMiddle_RVDESK, pd_middle_rv5.h); here what they share with other units.
#include "pd_datastore.h"
#include "pd_logtables.h"

class TdmLogs;

// The log data module whose boxes the operations show (a plain exception when it is missing).
TdmLogs& LogsModule();

// An event's register name: the VarName of the first row of the register variable table with
// that address.
TRegisterNameLookup RegisterNameLookup(const TDataStore& store);
