#include "dlg_HelpingHint.h"

#include "pd_mainwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace {
std::unique_ptr<TdlgHelpingHint>& instance()
{
    // Owned by a function-local static, so the box has no Qt parent and lives until
    // FreeHelpingHintDialog resets it.
    static std::unique_ptr<TdlgHelpingHint> dialog;
    return dialog;
}
} // namespace

TdlgHelpingHint::TdlgHelpingHint()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgHelpingHint"));
    setWindowTitle(QStringLiteral(" Hint"));
    setModal(true);
    // Fixed to ClientSize (356 by 253), so the layouts below wrap the text inside that box instead
    // of growing it.
    setFixedSize(ClientSize);

    imgInfo = new QLabel(this);
    imgInfo->setObjectName(QStringLiteral("imgInfo"));
    imgInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    imgInfo->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    lblTitle = new QLabel(QStringLiteral("Quick Reference for navigating in data grids:"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblTitle->setWordWrap(true);
    lblHint = new QLabel(
        QStringLiteral("To zoom in: click and drag with the left mouse button from top left to "
                       "bottom right\n\nTo pan: click and hold the right mouse button\n\nTo reset "
                       "display: click and drag with the left mouse button from bottom right to "
                       "top left"),
        this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    lblHint->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(80);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->setSpacing(10);
    text->addWidget(lblTitle);
    text->addWidget(lblHint, 1);
    auto* body = new QHBoxLayout;
    body->setSpacing(14);
    body->addWidget(imgInfo, 0, Qt::AlignTop);
    body->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->addLayout(body, 1);
    outer->addLayout(buttons);
}

bool TdlgHelpingHint::Execute()
{
    // With no registered main window the box keeps the position it had, or the one Qt chooses.
    if (QWidget* main = MainWindow() ? MainWindow()->Window() : nullptr) {
        const QRect r = main->frameGeometry();
        // The frame's centre minus half the box's size is the top-left that makes both centres
        // meet; a frame centred at (800, 500) and the 356 by 253 box give (622, 374).
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    btnOK->setFocus();
    // Closing with the title-bar button rejects, so only OK gives true.
    return exec() == QDialog::Accepted;
}

TdlgHelpingHint* dlgHelpingHint()
{
    // Made on the first call and returned again after that; a call after FreeHelpingHintDialog
    // makes a new box.
    if (!instance())
        instance() = std::make_unique<TdlgHelpingHint>();
    return instance().get();
}

void FreeHelpingHintDialog()
{
    instance().reset();
}
