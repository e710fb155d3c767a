#include "frm_ReadMe.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

TfrmReadMe::TfrmReadMe(const QString& page, const QString& title, QWidget* owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmReadMe"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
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
}

TfrmReadMe* TfrmReadMe::ShowPage(const QString& page, int width, int height, const QString& title,
                                 QWidget* owner)
{
    auto* w = new TfrmReadMe(page, title, owner);
    QRect area(0, 0, width, height);
    if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    w->resize(std::min(width, area.width()), std::min(height, area.height()));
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
