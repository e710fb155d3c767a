#include "dlg_CloseApp.h"

#include "Guarded.h"
#include "UiService.h"
#include "pd_formutils.h"
#include "pd_linkhooks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// A widget may not outlive the application object, so the instance is freed explicitly at the
// end of the program, never by a static destructor.
QPointer<TdlgCloseApp>& instance()
{
    static QPointer<TdlgCloseApp> dialog;
    return dialog;
}
} // namespace

TdlgCloseApp::TdlgCloseApp()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgCloseApp"));
    setWindowTitle(QStringLiteral(" Confirm"));
    setModal(true);
    const TMessageDialogParts parts = LayOutMessageDialog(this, 18, 16);
    QWidget* body = parts.Face;
    QHBoxLayout* row = parts.Row;
    auto* picture = new QLabel(body);
    picture->setObjectName(QStringLiteral("imgQuestion"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* text = new QLabel(QStringLiteral("Exit application now?"), body);
    text->setObjectName(QStringLiteral("lblQuestion"));
    QFont f = text->font();
    f.setPointSizeF(f.pointSizeF() * 1.1);
    text->setFont(f);
    row->addWidget(text, 1, Qt::AlignVCenter);

    QWidget* strip = parts.Buttons->parentWidget();
    btnYes = new QPushButton(QStringLiteral("&Yes"), strip);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setDefault(true);
    btnNo = new QPushButton(QStringLiteral("&No"), strip);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    for (QPushButton* b : {btnYes, btnNo}) {
        b->setMinimumWidth(80);
        parts.Buttons->addWidget(b);
    }
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));

    connectGuarded(btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
    connectGuarded(btnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
}

void TdlgCloseApp::btnYesClick()
{
    // A request that waits on the device ends at its next turn of the event loop, and nothing
    // queued runs after the user chose to leave.
    Link::ImmediateAbortAccess();
    done(mrYes);
}

bool TdlgCloseApp::Execute()
{
    CentreOnMainWindow(this);
    btnYes->setFocus();
    // The arrow, not the hourglass, over a question.
    const TCursorKind previous = UI().Cursor();
    UI().SetCursor(TCursorKind::Default);
    const int result = exec();
    UI().SetCursor(previous);
    return result == mrYes;
}

TdlgCloseApp& dlgCloseApp()
{
    auto& dialog = instance();
    if (!dialog)
        dialog = new TdlgCloseApp;
    return *dialog;
}

void FreeCloseAppDialog()
{
    delete instance().data();
}
