/*
 * Base widget for list-selection views. The constructor builds a hidden table and a hidden tree, a
 * popup menu, a hidden menu bar and toolbar, an exit action and a wait dialog, and filters the
 * events of both grids. The list comes in through SetListModel, and ShowTreeForm picks whether the
 * table or the tree is shown. FormCreate and FormDestroy each run at most once, calling
 * InitializeViewOnCreate and FinalizeViewOnDestroy. Menu and help requests go to the main window
 * when one exists.
 */
#include "frm_SelectBase.h"

#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "pd_mainwindow.h"
#include "pd_suimsg.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

TfrmSelectBase::TfrmSelectBase(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("<Select Base Class>"));
    dbgSelectMain = new QTableView(this);
    dbgSelectMain->setObjectName(QStringLiteral("dbgSelectMain"));
    dbgSelectMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgSelectMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgSelectMain->verticalHeader()->hide();
    dbgSelectMain->hide(); // a descendant with a list places and shows it
    // Filters go on both the view and its viewport, because Qt delivers mouse events to the
    // viewport and key events to the view.
    dbgSelectMain->installEventFilter(this);
    dbgSelectMain->viewport()->installEventFilter(this);
    dbgSelectMainTree = new QTreeView(this);
    dbgSelectMainTree->setObjectName(QStringLiteral("dbgSelectMainTree"));
    dbgSelectMainTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgSelectMainTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Double-click must not toggle a branch, since the event filter uses it to open the selected
    // item.
    dbgSelectMainTree->setExpandsOnDoubleClick(false);
    dbgSelectMainTree->hide();
    dbgSelectMainTree->installEventFilter(this);
    dbgSelectMainTree->viewport()->installEventFilter(this);
    mnuSelectMainPopup = new QMenu(this);
    mnuSelectMainPopup->setObjectName(QStringLiteral("mnuSelectMainPopup"));
    dxSelectBarManager.SelectMenu = new QMenuBar(this);
    dxSelectBarManager.SelectMenu->setObjectName(QStringLiteral("SelectMenu"));
    // The menu bar stays inside the widget instead of becoming a native platform menu; showEvent
    // keeps it and the toolbar hidden.
    dxSelectBarManager.SelectMenu->setNativeMenuBar(false);
    dxSelectBarManager.SelectMenu->hide();
    dxSelectBarManager.SelectToolbar = new QToolBar(QStringLiteral("SelectToolbar"), this);
    dxSelectBarManager.SelectToolbar->setObjectName(QStringLiteral("SelectToolbar"));
    dxSelectBarManager.SelectToolbar->hide();
    actBaseFileExit = new QAction(QStringLiteral("E&xit"), this);
    actBaseFileExit->setObjectName(QStringLiteral("actBaseFileExit"));
    connectGuarded(actBaseFileExit, &QAction::triggered, this, [this] { ExitApplication(); });
    dlgWaitBox = new TWaitBox2aDialog(this);
}

TfrmSelectBase::~TfrmSelectBase() = default;

void TfrmSelectBase::FormCreate()
{
    // The flag turns a repeated call into a no-op, so InitializeViewOnCreate runs once per form.
    if (FCreated)
        return;
    FCreated = true;
    TRACE_METHOD("TfrmSelectBase.FormCreate");
    THourGlass hourGlass;
    InitializeViewOnCreate();
}

void TfrmSelectBase::FormDestroy()
{
    if (FFinalized)
        return;
    FFinalized = true;
    TRACE_METHOD("TfrmSelectBase.FormDestroy");
    // Child timers are stopped and the wait box hidden before FinalizeViewOnDestroy, so no timer
    // fires after teardown begins.
    for (QTimer* timer : findChildren<QTimer*>())
        timer->stop();
    dlgWaitBox->HideWait();
    THourGlass hourGlass;
    FinalizeViewOnDestroy();
}

void TfrmSelectBase::ExitApplication()
{
    // Each forwarding method does nothing when MainWindow() returns null.
    if (TMainWindowLink* main = MainWindow())
        main->ExitApplication();
}

void TfrmSelectBase::ShowAboutBox()
{
    if (TMainWindowLink* main = MainWindow())
        main->ShowAboutDialog();
}

void TfrmSelectBase::ShowReadMe()
{
    if (TMainWindowLink* main = MainWindow())
        main->ShowReadMe();
}

void TfrmSelectBase::ShowCommHints()
{
    if (TMainWindowLink* main = MainWindow())
        main->ShowCommHints();
}

void TfrmSelectBase::ShowProductManual(bool WP)
{
    if (TMainWindowLink* main = MainWindow())
        main->ShowUserManual(WP);
}

void TfrmSelectBase::ShowQuickStartGuide(bool flag)
{
    if (TMainWindowLink* main = MainWindow())
        main->ShowQuickStartGuide(flag);
}

void TfrmSelectBase::OpenSelectedItem()
{
    // With no model or no rows, the user gets a sound and a message and EAbort is thrown; with
    // rows, this base version does nothing.
    if (!dsLIST || dsLIST->rowCount() == 0) {
        UI().PlaySystemSound(TSystemSound::Default);
        MsgError(QStringLiteral("No data records."));
        throw EAbort();
    }
}

void TfrmSelectBase::SetStatusText(const QString& Text)
{
    // The text is kept even when there is no main window to show it.
    FStatusText = Text;
    if (TMainWindowLink* main = MainWindow())
        main->SetStatusText(Text);
}

void TfrmSelectBase::SetPortText(const QString& Text)
{
    FPortText = Text;
    if (TMainWindowLink* main = MainWindow())
        main->SetPortText(Text);
}

void TfrmSelectBase::SetListModel(QAbstractItemModel* model)
{
    // Only the table view receives the model here; dsLIST is what OpenSelectedItem checks for
    // rows.
    dsLIST = model;
    dbgSelectMain->setModel(model);
}

void TfrmSelectBase::ShowTreeForm(bool tree)
{
    FTreeForm = tree;
    // After this call exactly one grid is visible, and ActiveGrid returns that one.
    dbgSelectMainTree->setVisible(tree);
    dbgSelectMain->setVisible(!tree);
}

QAbstractItemView* TfrmSelectBase::ActiveGrid() const
{
    if (FTreeForm)
        return dbgSelectMainTree;
    return dbgSelectMain;
}

void TfrmSelectBase::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The bar manager's menu and toolbar are hidden again every time the form is shown.
    dxSelectBarManager.SelectMenu->hide();
    dxSelectBarManager.SelectToolbar->hide();
}

bool TfrmSelectBase::eventFilter(QObject* watched, QEvent* e)
{
    // Events on any other watched object go straight to the base implementation.
    const bool onGrid = watched == dbgSelectMain || watched == dbgSelectMain->viewport() ||
                        watched == dbgSelectMainTree || watched == dbgSelectMainTree->viewport();
    if (!onGrid)
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Right click without Ctrl opens the popup at the cursor and consumes the release; with
        // Ctrl the release reaches the grid unchanged.
        if (m->button() == Qt::RightButton && !(m->modifiers() & Qt::ControlModifier)) {
            guarded([&] { mnuSelectMainPopup->popup(m->globalPosition().toPoint()); });
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        // The grid still sees the click: an editable list starts editing on it.
        guarded([&] { OpenSelectedItem(); });
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return and keypad Enter both open the selected item, and the key press still reaches the
        // grid.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            guarded([&] { OpenSelectedItem(); });
        break;
    }
    default:
        break;
    }
    // Apart from the consumed right click, every grid event is passed on, so the grid keeps its
    // own selection and keyboard handling.
    return QWidget::eventFilter(watched, e);
}
