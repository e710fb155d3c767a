/*
 * Helpers for the frame's forms. They build a label with a set font and text colour, and centre a
 * window over the visible main window or its screen. They also lay out a message-style dialog as a
 * white face above a strip of buttons.
 */
#include "pd_formutils.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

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
    // The main window is found by its object name among the visible top-level windows other than
    // the one being placed; if several match, the last one found wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->objectName() == QStringLiteral("OSTRA.RVDESK") && w->isVisible())
            area = w->frameGeometry();
    if (area.isEmpty())
        if (QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
            area = s->availableGeometry();
    // adjustSize runs first so that frameGeometry has the final size. A 400x300 frame centred on
    // (960,520) moves to (760,370).
    window->adjustSize();
    window->move(area.center() -
                 QPoint(window->frameGeometry().width() / 2, window->frameGeometry().height() / 2));
}

TMessageDialogParts LayOutMessageDialog(QDialog* dialog, int margin, int spacing)
{
    TMessageDialogParts parts{};
    parts.Layout = new QVBoxLayout(dialog);
    parts.Layout->setContentsMargins(0, 0, 0, 0);
    parts.Layout->setSpacing(0);
    parts.Face = new QWidget(dialog);
    parts.Face->setObjectName(QStringLiteral("pnlBody"));
    parts.Face->setAutoFillBackground(true);
    QPalette white = parts.Face->palette();
    white.setColor(QPalette::Window, Qt::white);
    parts.Face->setPalette(white);
    parts.Row = new QHBoxLayout(parts.Face);
    // The right margin is 6 pixels wider than the other three.
    parts.Row->setContentsMargins(margin, margin, margin + 6, margin);
    parts.Row->setSpacing(spacing);
    // The face takes the stretch, so any extra height goes to it and the button strip keeps its
    // natural height.
    parts.Layout->addWidget(parts.Face, 1);
    auto* strip = new QWidget(dialog);
    strip->setObjectName(QStringLiteral("pnlButtons"));
    parts.Buttons = new QHBoxLayout(strip);
    parts.Buttons->setContentsMargins(20, 10, 12, 10);
    // The stretch comes first, so buttons added to this row later sit at its right end.
    parts.Buttons->addStretch();
    parts.Layout->addWidget(strip);
    return parts;
}
