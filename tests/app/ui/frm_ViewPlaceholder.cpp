#include "frm_ViewPlaceholder.h"

#include "Guarded.h"
#include "frm_MainForm.h"
#include "frm_SelectModbusRegisters.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_formutils.h"

#include <QAction>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QColor kNavy(0x0d, 0x2b, 0x4e);

QLabel* cardLabel(QWidget* parent, const char* name, qreal pointSize, bool bold, const QColor& c)
{
    QLabel* l = NewLabel(parent, name, pointSize, bold, c);
    l->setWordWrap(true);
    return l;
}

} // namespace

TfrmPlaceholderView::TfrmPlaceholderView(QString title, QString subtitle, QString note)
    : FTitle(std::move(title)), FSubtitle(std::move(subtitle)), FNote(std::move(note))
{
}

void TfrmPlaceholderView::InitializeViewOnCreate()
{
    TfrmSelectBase::InitializeViewOnCreate();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(40, 30, 40, 30);
    outer->addStretch(2);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("pnlCard"));
    card->setStyleSheet(QStringLiteral("#pnlCard { background: white; border-radius: 10px; }"));
    card->setFixedWidth(580);
    card->resize(580, card->height());
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 110));
    card->setGraphicsEffect(shadow);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(32, 26, 32, 24);
    inner->setSpacing(8);
    lblTitle = cardLabel(card, "lblTitle", 24, true, kNavy);
    lblTitle->setText(FTitle);
    lblSubtitle = cardLabel(card, "lblSubtitle", 11, false, QColor(0x56, 0x68, 0x7d));
    lblSubtitle->setText(FSubtitle);
    auto* rule = new QFrame(card);
    rule->setFixedHeight(3);
    rule->setFixedWidth(90);
    rule->setStyleSheet(QStringLiteral("background: #e07a1f;"));
    lblNote = cardLabel(card, "lblNote", 10, false, QColor(0x22, 0x2f, 0x3e));
    lblNote->setText(FNote);
    inner->addWidget(lblTitle);
    inner->addWidget(lblSubtitle);
    inner->addSpacing(4);
    inner->addWidget(rule);
    inner->addSpacing(8);
    inner->addWidget(lblNote);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 10, 0, 0);
    AddButtons(buttons);
    buttons->addStretch();
    inner->addLayout(buttons);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(3);
    // Wrapped labels in a fixed-width card: give each the height its text needs.
    const int textWidth =
        card->width() - inner->contentsMargins().left() - inner->contentsMargins().right();
    for (QLabel* l : {lblTitle, lblSubtitle, lblNote})
        l->setMinimumHeight(l->heightForWidth(textWidth));

    // The frame's menus and buttons, shown by the main window.
    QStyle* st = style();
    auto action = [this](const QString& text, const QIcon& icon, auto handler) {
        auto* a = new QAction(icon, text, this);
        connect(a, &QAction::triggered, this, [this, handler] { guarded([&] { handler(this); }); });
        return a;
    };
    QMenuBar* bar = dxSelectBarManager.SelectMenu;
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    actBaseFileExit->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    file->addAction(actBaseFileExit);
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* hints = action(QStringLiteral("&Troubleshooting Hints"),
                            st->standardIcon(QStyle::SP_MessageBoxQuestion),
                            [](TfrmSelectBase* v) { v->ShowCommHints(); });
    QAction* readMe =
        action(QStringLiteral("&Read Me"), st->standardIcon(QStyle::SP_FileDialogInfoView),
               [](TfrmSelectBase* v) { v->ShowReadMe(); });
    QAction* hdt = action(QStringLiteral("RV-500 &HDT User Manual"), {},
                          [](TfrmSelectBase* v) { v->ShowProductManual(false); });
    QAction* sw = action(QStringLiteral("RV-500 &SW User Manual"), {},
                         [](TfrmSelectBase* v) { v->ShowProductManual(true); });
    QAction* quick = action(QStringLiteral("&Quick Start Guide"), {},
                            [](TfrmSelectBase* v) { v->ShowQuickStartGuide(false); });
    QAction* about =
        action(QStringLiteral("&About RV-500"), st->standardIcon(QStyle::SP_MessageBoxInformation),
               [](TfrmSelectBase* v) { v->ShowAboutBox(); });
    help->addActions({hints, readMe});
    help->addSeparator();
    help->addActions({hdt, sw, quick});
    help->addSeparator();
    help->addAction(about);
    QToolBar* tools = dxSelectBarManager.SelectToolbar;
    readMe->setIconText(QStringLiteral("Read Me"));
    hints->setIconText(QStringLiteral("Hints"));
    about->setIconText(QStringLiteral("About"));
    actBaseFileExit->setIconText(QStringLiteral("Exit"));
    tools->addActions({readMe, hints, about});
    tools->addSeparator();
    tools->addAction(actBaseFileExit);
}

void TfrmPlaceholderView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x0b, 0x24, 0x42));
    g.setColorAt(1, QColor(0x2a, 0x63, 0x9c));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 150));
    QFont f = font();
    f.setPointSizeF(8.5);
    p.setFont(f);
    const QString version =
        AppVersionText.isEmpty() ? QString() : QStringLiteral("Version ") + AppVersionText;
    p.drawText(rect().adjusted(12, 0, -12, -8), Qt::AlignRight | Qt::AlignBottom, version);
}

TfrmWelcomePlaceholder::TfrmWelcomePlaceholder()
    : TfrmPlaceholderView(
          QStringLiteral("RV-500"),
          QStringLiteral("Configuration, monitoring and log download for the RV-500 flow-meter "
                         "electronics"),
          QStringLiteral("Connecting to a device is not part of this build of the program yet: "
                         "the connection tools of the welcome screen follow in a later build.\n\n"
                         "The Help menu opens the read-me file, the troubleshooting hints for "
                         "the serial link and the manuals."))
{
    setObjectName(QStringLiteral("frmWelcomePlaceholder"));
}

void TfrmWelcomePlaceholder::InitializeViewOnCreate()
{
    TfrmPlaceholderView::InitializeViewOnCreate();
    SetStatusText(QStringLiteral("Ready"));
    SetPortText(QStringLiteral("Not connected"));
}

TfrmDeviceViewPlaceholder::TfrmDeviceViewPlaceholder()
    : TfrmPlaceholderView(QStringLiteral("RV-500 Device View"), QStringLiteral("Product code 64"),
                          QStringLiteral("The device view is not part of this build of the "
                                         "program yet."))
{
    setObjectName(QStringLiteral("frmDeviceViewPlaceholder"));
}

void TfrmDeviceViewPlaceholder::InitializeViewOnCreate()
{
    TfrmPlaceholderView::InitializeViewOnCreate();
    SetStatusText(QStringLiteral("Device view"));
}

void TfrmDeviceViewPlaceholder::AddButtons(QHBoxLayout* row)
{
    btnBack = new QPushButton(QStringLiteral("Back to the Welcome Screen"), this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setMinimumHeight(30);
    connect(btnBack, &QPushButton::clicked, this,
            [] { PostMessage(frmMainForm, WM_RETURNTOWELCOME); });
    row->addWidget(btnBack);
}

bool TfrmDeviceViewPlaceholder::event(QEvent* e)
{
    if (e->type() == TWinMessageEvent::EventType()) {
        auto* m = static_cast<TWinMessageEvent*>(e);
        if (m->Msg == WM_AFTERLOADVIEW) {
            FStartAction = m->LParam;
            lblSubtitle->setText(QStringLiteral("Product code 64 - started with: ") +
                                 StartActionText(m->LParam));
            if (m->LParam == saAdvancedAccess && !FRegisterEditor)
                guarded([&] {
                    FRegisterEditor = CreateRegisterEditor(this);
                    FRegisterEditor->setParent(this);
                    FRegisterEditor->setGeometry(rect());
                    FRegisterEditor->show();
                });
        } else if (m->Msg == WM_EXITADVANCEDMODE) {
            CloseRegisterEditor();
        }
        return true;
    }
    return TfrmPlaceholderView::event(e);
}

void TfrmDeviceViewPlaceholder::resizeEvent(QResizeEvent* e)
{
    TfrmPlaceholderView::resizeEvent(e);
    if (FRegisterEditor)
        FRegisterEditor->setGeometry(rect());
}

void TfrmDeviceViewPlaceholder::CloseRegisterEditor()
{
    if (!FRegisterEditor)
        return;
    guarded([&] { FRegisterEditor->FormDestroy(); });
    FRegisterEditor->hide();
    FRegisterEditor->deleteLater();
    FRegisterEditor = nullptr;
}

void TfrmDeviceViewPlaceholder::FinalizeViewOnDestroy()
{
    CloseRegisterEditor();
    TfrmPlaceholderView::FinalizeViewOnDestroy();
}

QString StartActionText(qintptr action)
{
    switch (action) {
    case saMainScreen:
        return QStringLiteral("main screen");
    case saAdvancedAccess:
        return QStringLiteral("Advanced Access");
    case saDownloadAllLogs:
        return QStringLiteral("download all logs");
    case saDownloadNewLogs:
        return QStringLiteral("download new logs");
    }
    return QStringLiteral("start action %1").arg(action);
}

TViewClass PlaceholderWelcomeClass()
{
    return {QStringLiteral("TfrmWelcomePlaceholder"),
            [] { return std::unique_ptr<TfrmSelectBase>(new TfrmWelcomePlaceholder); }};
}

TViewClass PlaceholderDeviceViewClass()
{
    return {QStringLiteral("TfrmDeviceViewPlaceholder"),
            [] { return std::unique_ptr<TfrmSelectBase>(new TfrmDeviceViewPlaceholder); }};
}
