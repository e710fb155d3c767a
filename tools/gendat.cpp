// Writes "rvdesk_0.dat" and "rvdesk_1.dat" from the device's register maps into a folder, so the
// files in the resource bundle never drift from the tables the middle tier uses (a test compares
// them).
#include "pd_middle_rv5_regmaps.h"
#include "pd_regmapfile.h"

#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const TRegisterMapVersion* map : {&RegisterMap_Ver0(), &RegisterMap_Ver1()}) {
        const QString path = folder + u'/' + RegisterMapDataFileName(map->Version);
        const QByteArray data = RegisterMapDataFile(*map);
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(f.errorString()));
            return 1;
        }
        std::printf("%s: %lld bytes\n", qPrintable(path), static_cast<long long>(data.size()));
    }
    return 0;
}
