#pragma once
// The data module of the log tables and of the wait boxes that the middle tier's long
// operations show. One instance lives from start-up to the end of the program; the global
// points at it while it exists.
#include "WaitBoxes.h"

#include <QObject>

class TdmLogs : public QObject
{
    Q_OBJECT
  public:
    explicit TdmLogs(QObject* parent = nullptr);
    ~TdmLogs() override;

    // A progress box: caption "Wait", status "Processing...".
    TWaitBoxDialog* dlgWaitProgress;
};

// Set while the data module exists.
extern TdmLogs* dmLogs;
