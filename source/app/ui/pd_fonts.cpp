#include "pd_fonts.h"

#include "Trace.h"

#include <QFile>
#include <QFontDatabase>

#include <vector>

namespace {

struct TFamily
{
    const char* family;
    std::vector<const char*> resources;
};

const TFamily kFamilies[] = {
    {"Eurostile", {"Eurostile", "Eurostile_Bold"}},
    {"Eurostile ExtendedTwo", {"Eurostile_ExtendedTwo", "Eurostile_ExtendedTwo_Bold"}},
    {"Lucida Sans",
     {"Lucida_Sans_Demibold_Italic", "Lucida_Sans_Demibold_Roman", "Lucida_Sans_Italic",
      "Lucida_Sans_Regular"}},
    {"Tahoma", {"Tahoma", "Tahoma_Bold"}},
};

std::vector<int>& installed()
{
    static std::vector<int> ids;
    return ids;
}

} // namespace

int LoadFonts(bool checkFonts)
{
    Trace::Send(QStringLiteral("Before load fonts"));
    const QStringList families = QFontDatabase::families();
    int added = 0;
    for (const TFamily& f : kFamilies) {
        const QString family = QString::fromLatin1(f.family);
        if (families.contains(family, Qt::CaseInsensitive)) {
            Trace::Send(family + QStringLiteral(" font detected"));
            continue;
        }
        if (!checkFonts) {
            Trace::Send(family + QStringLiteral(" font not detected"));
            continue;
        }
        for (const char* res : f.resources) {
            const QString path = QStringLiteral(":/RT_FONT/") + QString::fromLatin1(res);
            if (!QFile::exists(path)) {
                Trace::Send(QStringLiteral("AddFontResource %1 0").arg(path));
                Trace::Send(QStringLiteral("> the resource bundle holds no such font"));
                continue;
            }
            const int id = QFontDatabase::addApplicationFont(path);
            Trace::Send(QStringLiteral("AddFontResource %1 %2").arg(path).arg(id >= 0 ? 1 : 0));
            if (id >= 0) {
                installed().push_back(id);
                ++added;
            } else {
                Trace::Send(QStringLiteral("> the font could not be read"));
            }
        }
    }
    Trace::Send(QStringLiteral("After load fonts"));
    return added;
}

void RemoveFonts()
{
    for (int id : installed()) {
        const bool ok = QFontDatabase::removeApplicationFont(id);
        Trace::Send(QStringLiteral("RemoveFontResource %1 %2")
                        .arg(id)
                        .arg(ok ? QStringLiteral("- OK") : QStringLiteral("- FAIL")));
    }
    installed().clear();
}
