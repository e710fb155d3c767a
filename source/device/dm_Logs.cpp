#include "dm_Logs.h"

TdmLogs* dmLogs = nullptr;

TdmLogs::TdmLogs(QObject* parent) : QObject(parent), dlgWaitProgress(new TWaitBoxDialog(this))
{
    dlgWaitProgress->setObjectName(QStringLiteral("dlgWaitProgress"));
    dmLogs = this;
}

TdmLogs::~TdmLogs()
{
    if (dmLogs == this)
        dmLogs = nullptr;
}
