#include "AboutFormUtils.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QtDebug>

#include <stdexcept>

void SetDialogBorder(QDialog& form, const QString& caption)
{
    form.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    form.setWindowTitle(caption);
    form.setFixedSize(kAboutClientWidth, kAboutClientHeight);
}

void CentreOnScreen(QWidget& form)
{
    QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
}

QLabel* NewPicture(QWidget* parent, const QString& objectName, const QString& pictureName)
{
    auto* picture = new QLabel(parent);
    picture->setObjectName(objectName);
    const QPixmap pixmap(QStringLiteral(":/colophon/%1.png").arg(pictureName));
    if (pixmap.isNull())
        throw std::runtime_error("missing picture: " + pictureName.toStdString());
    picture->setPixmap(pixmap);
    picture->resize(pixmap.deviceIndependentSize().toSize());
    return picture;
}

void TraceHandlerFailure(const char* handler, const char* what) noexcept
{
    qWarning("About window: %s failed: %s", handler, what);
}
