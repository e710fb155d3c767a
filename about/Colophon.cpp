#include "Colophon.h"

#include "MainAboutFrm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QStringDecoder>
#include <QThread>

#include <memory>

namespace {

// The caller's texts are Windows-1252; bytes that code page leaves undefined come through as
// the control characters of the same value rather than failing.
QString FromAnsi(const char* text)
{
    if (!text)
        return {};
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(text);
    return decoder.decode(QByteArrayView(text));
}

QString TrimRight(QString s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) <= QChar(u' '))
        --end;
    s.truncate(end);
    return s;
}

void SetOptionalLine(QLabel& label, const char* text)
{
    label.setText(TrimRight(FromAnsi(text)));
    label.setVisible(!label.text().isEmpty());
}

// One about window at a time: a second call while it is open (from a nested event loop) is
// refused rather than stacking windows.
bool AboutShowing = false;

} // namespace

extern "C" bool ShowAbout(const char* file, const char* product, const char* productType,
                          const char* secondTitle, int32_t brandVisible, const char* developedBy,
                          const char* trademark, const char* registeredTrademark,
                          uint8_t markSwitch, uint8_t, uint8_t, const char*, const char*,
                          const char*, const char*, const char*, const char*)
{
    try {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app || QThread::currentThread() != app->thread() || AboutShowing)
            return false;
        AboutShowing = true;
        struct TShowingReset
        {
            ~TShowingReset() { AboutShowing = false; }
        } showingReset;

        const auto form = std::make_unique<TMainAboutForm>();
        form->RzVersionInfo.FilePath = file ? QFile::decodeName(file) : QString();
        form->lbProductName->setText(FromAnsi(product));
        form->lbProductType->setText(FromAnsi(productType));
        form->lbSecondTitle->setText(FromAnsi(secondTitle));
        form->ImageOstra->setVisible(brandVisible != 0);
        form->lbDevelopedBy->setText(FromAnsi(developedBy));
        SetOptionalLine(*form->lbTradeMarkText, trademark);
        SetOptionalLine(*form->lbRegisteredText, registeredTrademark);
        form->lbTM->setVisible(markSwitch == 0);
        form->lbR->setVisible(markSwitch != 0);
        form->exec();
        return true;
    } catch (...) {
        return false;
    }
}
