#include "pd_wellfolder.h"

#include "app_info.h"
#include "header.h"
#include "pd_utils.h"

#include <algorithm>

namespace {

const QString kNoWellName = QStringLiteral("NO_WELLNAME");
// Far above the device's 20 characters, well below a file system's limit for one name.
constexpr int kMaxNameLength = 64;

bool isUnsafe(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F ||
           (c.unicode() >= 0x80 && c.unicode() < 0xA0) || c.isSurrogate() ||
           c.category() == QChar::Other_Format;
}

} // namespace

QString WellNameOrDefault(const QString& wellName)
{
    return wellName.isEmpty() ? kNoWellName : wellName;
}

QString WellFolderName(const QString& wellName)
{
    // An erased register reads as $FF bytes, and a device text ends at the first of them (or at
    // a zero byte).
    qsizetype end = 0;
    while (end < wellName.size() && wellName[end] != QChar(0) && wellName[end] != QChar(0xFF))
        ++end;
    QString name = SafeFileName(wellName.left(end));
    for (QChar& c : name)
        if (isUnsafe(c))
            c = u'_';
    name = name.trimmed().left(kMaxNameLength).trimmed();
    const bool dotsOnly =
        std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'.'; });
    if (dotsOnly)
        return kNoWellName;
    // A folder whose name starts with a dot is hidden from the user's file manager.
    for (QChar& c : name) {
        if (c != u'.')
            break;
        c = u'_';
    }
    return name;
}

QString WellFolder()
{
    const QString folder =
        (AppInfo ? AppInfo->DataDir : QString()) + WellFolderName(WellName) + u'/';
    TAppInfo::ForceFolder(folder);
    return folder;
}
