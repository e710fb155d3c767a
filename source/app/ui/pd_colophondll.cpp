#include "pd_colophondll.h"

#include "Colophon.h"
#include "Trace.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringEncoder>

namespace {

// The about library takes its texts in Windows-1252.
QByteArray ToAnsi(const QString& text)
{
    QStringEncoder encoder("windows-1252");
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
}

} // namespace

TAboutArguments AboutBoxArguments(const QString& programFile)
{
    TAboutArguments a;
    a.File = QFile::encodeName(programFile);
    a.ProductName = ToAnsi(QStringLiteral("RV-500"));
    a.SecondTitle = ToAnsi(QStringLiteral("Interface"));
    a.BrandVisible = 1;
    a.DevelopedBy =
        ToAnsi(QStringLiteral("Developed for Tolmark as part of the Ostra RV-500 product line."));
    a.Trademark = ToAnsi(QStringLiteral("Ostra is a trademark of Tolmark."));
    a.MarkSwitch = 0;
    return a;
}

bool CallShowAbout(const TAboutArguments& a)
{
    const auto& r = a.Reserved12To17;
    return ShowAbout(a.File.constData(), a.ProductName.constData(), a.ProductType.constData(),
                     a.SecondTitle.constData(), a.BrandVisible, a.DevelopedBy.constData(),
                     a.Trademark.constData(), a.RegisteredTrademark.constData(), a.MarkSwitch,
                     a.Reserved10, a.Reserved11, r[0].constData(), r[1].constData(),
                     r[2].constData(), r[3].constData(), r[4].constData(), r[5].constData());
}

void AboutBoxLauncher()
{
    TRACE_METHOD("AboutBoxLauncher");
    CallShowAbout(AboutBoxArguments(QCoreApplication::applicationFilePath()));
}
