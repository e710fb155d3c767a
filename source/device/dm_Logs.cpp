#include "dm_Logs.h"

TdmLogs* dmLogs = nullptr;

TdmLogs::TdmLogs(QObject* parent)
    : QObject(parent), dlgWaitProgress(new TWaitBoxDialog(this)),
      dlgWaitBox(new TWaitBox2aDialog(this)), dlgWaitCancel(new TWaitBox3Dialog(this)),
      adsHourlyLogs(new TLogTable(QStringLiteral("adsHourlyLogs"), FlowLogFields(false), this)),
      adsDailyLogs(new TLogTable(QStringLiteral("adsDailyLogs"), FlowLogFields(false), this)),
      adsUserEvents(new TLogTable(QStringLiteral("adsUserEvents"), UserEventFields(), this))
{
    dlgWaitProgress->setObjectName(QStringLiteral("dlgWaitProgress"));
    dlgWaitBox->setObjectName(QStringLiteral("dlgWaitBox"));
    dlgWaitBox->DefaultMessage = QStringLiteral("Please Wait...");
    dlgWaitBox->SetWaitMessage(QStringLiteral("Working..."));
    dlgWaitCancel->setObjectName(QStringLiteral("dlgWaitCancel"));
    dlgWaitCancel->SetShowCancel(true);
    dmLogs = this;
}

TdmLogs::~TdmLogs()
{
    if (dmLogs == this)
        dmLogs = nullptr;
}
