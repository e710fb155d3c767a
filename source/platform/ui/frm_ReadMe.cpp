/*
 * Builds and places the read-me viewer windows. The constructor stacks a frameless text browser
 * above a centred Close button. ShowPage makes a viewer, fits it to the primary screen's free area
 * and centres it there. CloseAll picks the viewers out from the other top-level windows. Each
 * viewer deletes itself when it closes, so the pointer ShowPage returns is usable only until then.
 */
#include "frm_ReadMe.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

TfrmReadMe::TfrmReadMe(const QString& page, const QString& title, QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmReadMe"));
    // This is what frees a viewer when it closes, whether through the button, Escape, the close
    // box or CloseAll.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // There is no margin at the sides or top, so the page reaches the window's edges; only the
    // foot keeps 8 pixels below the button.
    layout->setContentsMargins(0, 0, 0, 8);
    FBrowser = new QTextBrowser(this);
    FBrowser->setObjectName(QStringLiteral("Browser"));
    FBrowser->setOpenLinks(true);
    FBrowser->setOpenExternalLinks(true);
    FBrowser->setFrameShape(QFrame::NoFrame);
    FBrowser->setSource(QUrl::fromLocalFile(page));
    layout->addWidget(FBrowser, 1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setMinimumWidth(90);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignHCenter);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

TfrmReadMe* TfrmReadMe::ShowPage(const QString& page, int width, int height, const QString& title,
                                 QWidget* owner)
{
    auto* w = new TfrmReadMe(page, title, owner);
    // Without a primary screen, the area is the size that was asked for. The clamp below then
    // takes the frame allowance off it: 600x400 gives 584x352.
    QRect area(0, 0, width, height);
    if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    // The size asked for is the page's; the window manager's frame comes on top, and the whole
    // window, Close button included, must stay on the screen.
    const QSize frame = FrameAllowance;
    w->resize(std::min(width, area.width() - frame.width()),
              std::min(height, area.height() - frame.height()));
    // rect() is local, so its centre is half the window's size. A 800x600 window on a 1920x1040
    // area lands at (560,220).
    w->move(area.center() - w->rect().center());
    w->show();
    return w;
}

void TfrmReadMe::CloseAll()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmReadMe*>(w))
            w->close();
}
