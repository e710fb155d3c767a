#pragma once
// The data module of the log tables and of the wait boxes that the middle tier's long
// operations show. One instance lives from start-up to the end of the program; the global
// points at it while it exists. Its tables are empty twins of the middle tier's log tables
// (without the unrounded converted total), for the views to bind before the first download.
#include "WaitBoxes.h"
#include "pd_logtables.h"

#include <QObject>

class TdmLogs : public QObject
{
    Q_OBJECT
  public:
    explicit TdmLogs(QObject* parent = nullptr);
    ~TdmLogs() override;

    // A progress box: caption "Wait", status "Processing...".
    TWaitBoxDialog* dlgWaitProgress;
    // A plain wait box: default message "Please Wait...", wait message "Working...".
    TWaitBox2aDialog* dlgWaitBox;
    // A progress box with a Cancel button: caption "Wait", status "Processing...".
    TWaitBox3Dialog* dlgWaitCancel;

    TLogTable* adsHourlyLogs;
    TLogTable* adsDailyLogs;
    TLogTable* adsUserEvents;
};

// Set while the data module exists.
extern TdmLogs* dmLogs;
