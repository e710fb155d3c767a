#include "pd_formutils.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

QLabel* NewLabel(QWidget* parent, const char* name, qreal pointSize, bool bold,
                 const QColor& colour)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont f = l->font();
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    l->setFont(f);
    SetLabelColour(l, colour);
    return l;
}

void SetLabelColour(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

void CentreOnMainWindow(QWidget* window)
{
    QRect area;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->objectName() == QStringLiteral("OSTRA.RVDESK") && w->isVisible())
            area = w->frameGeometry();
    if (area.isEmpty())
        if (QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
            area = s->availableGeometry();
    window->adjustSize();
    window->move(area.center() -
                 QPoint(window->frameGeometry().width() / 2, window->frameGeometry().height() / 2));
}
