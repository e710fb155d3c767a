#pragma once
// The root of every view the main window hosts. It fixes the hooks every view overrides,
// forwards the frame's commands (exit, about, help documents) to the main window, hands its
// status and port texts to the main window's status bar, and carries a list grid with a pop-up
// menu, and the menus and tool buttons that the main window shows in its own bars.
#include <QAbstractItemModel>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QAbstractItemView;
class QTableView;
class QToolBar;
class QTreeView;
class TWaitBox2aDialog;

class TfrmSelectBase : public QWidget
{
    Q_OBJECT
  public:
    explicit TfrmSelectBase(QWidget* parent = nullptr);
    ~TfrmSelectBase() override;

    // The creator runs this once after construction: InitializeViewOnCreate with the hourglass.
    void FormCreate();
    // The owner runs this once before it frees the view: the view's timers stop, and
    // FinalizeViewOnDestroy runs with the hourglass. Nothing of the view runs after it.
    void FormDestroy();
    bool Finalized() const { return FFinalized; }

    // Hooks, in slot order.
    virtual void ExitApplication();
    virtual void ShowAboutBox();
    virtual void ShowReadMe();
    virtual void InitializeViewOnCreate() {}
    virtual void FinalizeViewOnDestroy() {}
    virtual void ResetGrid() {}
    // On an empty list: beep, "No data records." and a silent abort.
    virtual void OpenSelectedItem();
    virtual void ShowCommHints();
    virtual void ShowProductManual(bool WP);
    virtual void ShowQuickStartGuide(bool flag);
    virtual bool SpareQuery() { return false; }
    // The user answered No when asked to close the program: a request the close interrupted
    // is gone, and the view takes up a state it can go on from.
    virtual void CloseRefused() {}

    void SetStatusText(const QString& Text);
    QString StatusText() const { return FStatusText; }
    void SetPortText(const QString& Text);
    QString PortText() const { return FPortText; }
    std::uint8_t ViewMode() const { return FViewMode; }
    void SetViewMode(std::uint8_t mode) { FViewMode = mode; }

    // Asked by the main window before it replaces the view or closes; the view gives back what
    // it holds there (an output under test) and refuses when that did not go through. It asks
    // the user nothing of its own; a failed device request is answered by the queue's prompt.
    std::function<void(QObject* Sender, bool& CanClose)> OnViewCloseQuery;
    // Run by the main window in place of the close query at a close without asking (Quit of the
    // communication-problem prompt, a signal): the view gives back what it holds without any
    // prompt, and the close goes on whatever comes of it.
    std::function<void()> OnViewCloseWithoutAsking;

    // The list and its data set (set by descendants).
    QTableView* dbgSelectMain;
    void SetListModel(QAbstractItemModel* model);
    QAbstractItemModel* ListModel() const { return dsLIST; }
    // The tree form of the list, for grids that group rows (a grouping proxy over the list):
    // it shares the pop-up menu, double-click and Enter of the table form. A descendant places
    // both forms; ShowTreeForm shows one and hides the other.
    QTreeView* dbgSelectMainTree;
    void ShowTreeForm(bool tree);
    bool TreeFormShown() const { return FTreeForm; }
    // The form of the grid in use.
    QAbstractItemView* ActiveGrid() const;
    QMenu* mnuSelectMainPopup;
    // The view's menus and buttons; the bars stay hidden, the main window shows their items.
    struct TSelectBarManager
    {
        QMenuBar* SelectMenu = nullptr;
        QToolBar* SelectToolbar = nullptr;
    } dxSelectBarManager;
    QAction* actBaseFileExit;
    TWaitBox2aDialog* dlgWaitBox;

  protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    QPointer<QAbstractItemModel> dsLIST;
    QString FStatusText;
    QString FPortText;
    std::uint8_t FViewMode = 0;
    bool FTreeForm = false;
    bool FCreated = false;
    bool FFinalized = false;
};
