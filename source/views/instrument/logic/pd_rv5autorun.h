#pragma once
// What the device view does first once a device is loaded: the start action it was opened with,
// and the order in which the log start pages queue their requests.
#include <QString>
#include <QtGlobal>

#include <vector>

// A start action of the after-load sequence; anything outside 0 to 3 acts as 0.
int NormalizedStartPage(qintptr StartPage);

struct TQueuedOperation
{
    QString Source;
    QString Operation;
    bool operator==(const TQueuedOperation&) const = default;
};
// The requests of the log start pages, in queue order: the archive page, the three downloads
// of all or of new records, the three mark-as-read requests when asked, the download watchdog.
std::vector<TQueuedOperation> AutorunLogOperations(bool AllLogs, bool AlwaysMarkAsRead);
