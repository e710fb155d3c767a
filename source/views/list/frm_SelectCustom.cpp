/*
 * Builds the custom list window on top of the base select form. The constructor creates its
 * actions, menus, toolbar and popup entries, and connects each handler through a guarded
 * connection. A 250 ms timer keeps the item actions enabled only while the bound list has rows. A
 * grid kit wraps the table and tree views; printing, preview and export all read whichever grid it
 * reports as active. Exports ask for a file through save-dialog settings that return an absolute
 * name with a default extension, and a scoped wait box shows "Saving" during the write.
 */
#include "frm_SelectCustom.h"

#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "pd_gridadapter.h"
#include "pd_suimsg.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

QString TSaveDialogSettings::Execute() const
{
    // No answer, or a blank one, counts as a cancel and gives an empty name, which the export
    // handlers treat as nothing to do.
    const std::optional<QString> chosen = UI().FileNamePrompt(true, Title, InitialDir, Filter);
    if (!chosen || chosen->trimmed().isEmpty())
        return {};
    // A relative answer is resolved against InitialDir; an absolute one is kept as it is.
    QString name = QDir(InitialDir).absoluteFilePath(*chosen);
    // Only a name without any suffix gets the default: "report" becomes "report.xls", while
    // "report.csv" stays unchanged.
    if (QFileInfo(name).suffix().isEmpty() && !DefaultExt.isEmpty())
        name += u'.' + DefaultExt;
    return name;
}

TfrmSelectCustom::TfrmSelectCustom(QWidget* parent) : TfrmSelectBase(parent)
{
    setWindowTitle(QStringLiteral("<Select Custom Base Class>"));
    // Without app info, both export dialogs start in the home directory.
    const QString dataDir = AppInfo ? AppInfo->DataDir : QDir::homePath();
    dlgExportToExcel = {QStringLiteral("Export to Excel"), QStringLiteral("Excel Files (*.xls)"),
                        QStringLiteral("xls"), dataDir};
    dlgExportToText = {QStringLiteral("Export to Text"), QStringLiteral("Text Files (*.txt)"),
                       QStringLiteral("txt"), dataDir};

    FGridKit = std::make_unique<TGridKit>(dbgSelectMain, dbgSelectMainTree);
    // When the grid kit switches between table and tree form, the window shows the matching view.
    connect(FGridKit.get(), &TGridKit::FormChanged, this,
            [this](bool tree) { ShowTreeForm(tree); });
    FGridKit->SetFiltering(false);
    dxcpSelectlnkSelectList.DocumentCaption = windowTitle();

    // The base form's connections from the exit action to this window are removed first, so an
    // exit click runs only this class's handler.
    actBaseFileExit->disconnect(this);
    connectGuarded(actBaseFileExit, &QAction::triggered, this, [this] { actFileExitExecute(); });
    actHelpAbout = NewAction("actHelpAbout", QStringLiteral("&About..."),
                             &TfrmSelectCustom::actHelpAboutExecute);
    actHelpContents = NewAction("actHelpContents", QStringLiteral("&Contents"),
                                &TfrmSelectCustom::actHelpContentsExecute);
    actResetGrid = NewAction("actResetGrid", QStringLiteral("&Reset Grid"),
                             &TfrmSelectCustom::actResetGridExecute);
    actFileLogin = NewAction("actFileLogin", QStringLiteral("&Login..."),
                             &TfrmSelectCustom::actFileLoginExecute);
    actPrintList = NewAction("actPrintList", QStringLiteral("&Print List"),
                             &TfrmSelectCustom::actPrintListExecute);
    actPreviewList = NewAction("actPreviewList", QStringLiteral("Pre&view List"),
                               &TfrmSelectCustom::actPreviewListExecute);
    actPrintItem = NewAction("actPrintItem", QStringLiteral("&Print Item"),
                             &TfrmSelectCustom::actPrintItemExecute);
    actPreviewItem = NewAction("actPreviewItem", QStringLiteral("Pre&view Item"),
                               &TfrmSelectCustom::actPreviewItemExecute);
    actExportGrdToExcel = NewAction("actExportGrdToExcel", QStringLiteral("Export Grid To Excel"),
                                    &TfrmSelectCustom::actExportGrdToExcelExecute);
    actExportGrdToText = NewAction("actExportGrdToText", QStringLiteral("Export Grid To Text"),
                                   &TfrmSelectCustom::actExportGrdToTextExecute);
    actFieldChooser = NewAction("actFieldChooser", QStringLiteral("Field Chooser"),
                                &TfrmSelectCustom::actFieldChooserExecute);
    actFiltering = NewAction("actFiltering", QStringLiteral("Filtering"),
                             &TfrmSelectCustom::actFilteringExecute);
    actFiltering->setCheckable(true);
    actGrouping =
        NewAction("actGrouping", QStringLiteral("Grouping"), &TfrmSelectCustom::actGroupingExecute);
    actGrouping->setCheckable(true);
    actRecordRefresh = NewAction("actRecordRefresh", QStringLiteral("&Refresh List"),
                                 &TfrmSelectCustom::actRecordRefreshExecute);
    actRecordViewExtraData = NewAction("actRecordViewExtraData", QStringLiteral("&View Extra Data"),
                                       &TfrmSelectCustom::actRecordViewExtraDataExecute);
    // These actions are created without a handler, so triggering them here does nothing.
    actMoveUp = NewAction("actMoveUp", QStringLiteral("Move &Up"), nullptr);
    actMoveDown = NewAction("actMoveDown", QStringLiteral("Move Do&wn"), nullptr);
    actPrinterSetup = NewAction("actPrinterSetup", QStringLiteral("Printer Se&tup..."), nullptr);
    actShowTreeView = NewAction("actShowTreeView", QStringLiteral("Show TreeView"), nullptr);
    actShowTreeView->setCheckable(true);
    actShowTreeView->setChecked(true);
    actReturnToSplash =
        NewAction("actReturnToSplash", QStringLiteral("Return To Intro Screen"), nullptr);

    QMenuBar* bar = dxSelectBarManager.SelectMenu;
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addActions({actReturnToSplash, actExportGrdToText, actExportGrdToExcel, actPrintList,
                         actPreviewList, actBaseFileExit});
    mnuRecord = bar->addMenu(QStringLiteral("&Record"));
    mnuRecord->setObjectName(QStringLiteral("mnuRecord"));
    mnuRecord->addActions({actPrintItem, actPreviewItem, actRecordRefresh});
    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuOptions->addActions({actFieldChooser, actFiltering, actGrouping, actResetGrid});
    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->addActions({actHelpContents, actHelpAbout});
    dxSelectBarManager.SelectToolbar->addActions(
        {actPrintList, actPrintItem, actRecordRefresh, actBaseFileExit});
    mnuSelectMainPopup->addActions({actPreviewItem, actRecordRefresh});

    // Enabled states are polled rather than driven by model signals, so a change in the row count
    // shows within a quarter second.
    tmrUpdateActions = new QTimer(this);
    tmrUpdateActions->setInterval(250);
    connectGuarded(tmrUpdateActions, &QTimer::timeout, this, [this] { UpdateActions(); });
    tmrUpdateActions->start();
}

TfrmSelectCustom::~TfrmSelectCustom() = default;

// The window owns each action through its Qt parent. A null handler gives an action with no
// triggered connection.
QAction* TfrmSelectCustom::NewAction(const char* name, const QString& caption,
                                     void (TfrmSelectCustom::*handler)())
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (handler)
        connectGuarded(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return a;
}

void TfrmSelectCustom::InitializeViewOnCreate()
{
    TRACE_METHOD("TfrmSelectCustom.FormCreate");
    TfrmSelectBase::InitializeViewOnCreate();
    // With no app info, the layout file name is empty; the section name is the window title plus
    // "_Grid".
    FGridLayoutFile = AppInfo ? AppInfo->ConfigFileName() : QString();
    FGridLayoutSection = windowTitle() + QStringLiteral("_Grid");
    UpdateActions();
}

void TfrmSelectCustom::BindList(QAbstractItemModel* model)
{
    // The model goes to the base form and to the grid kit before the actions are refreshed for the
    // new row count.
    SetListModel(model);
    FGridKit->SetSourceModel(model);
    UpdateActions();
}

void TfrmSelectCustom::UpdateActions()
{
    // List actions stay enabled even for a missing or empty model; only the item actions need at
    // least one row.
    const bool hasRows = ListModel() && ListModel()->rowCount() > 0;
    actPrintList->setEnabled(true);
    actPreviewList->setEnabled(true);
    actRecordRefresh->setEnabled(true);
    actPrintItem->setEnabled(hasRows);
    actPreviewItem->setEnabled(hasRows);
}

void TfrmSelectCustom::actFileExitExecute()
{
    ExitApplication();
}

void TfrmSelectCustom::actHelpAboutExecute()
{
    ShowAboutBox();
}

void TfrmSelectCustom::actHelpContentsExecute()
{
    ShowReadMe();
}

void TfrmSelectCustom::actResetGridExecute()
{
    ResetGrid();
}

void TfrmSelectCustom::actFileLoginExecute()
{
    MsgInformation(QStringLiteral("Login"));
}

void TfrmSelectCustom::PrepareReport()
{
    dxcpSelectlnkSelectList.ReportTitle = windowTitle();
    dxcpSelectlnkSelectList.DocumentCaption = windowTitle();
    dxcpSelectlnkSelectList.PageFooter = true;
    dxcpSelectlnkSelectList.ShrinkToPageWidth = true;
    // The report source can run later than this call. If the window is gone by then, the guarded
    // pointer is null and the source returns an empty snapshot instead of reading the grid.
    QPointer<TfrmSelectCustom> self(this);
    dxcpSelectlnkSelectList.Source = [self] {
        return self ? SnapshotOfGrid(self->GridKit().ActiveGrid()) : TGridSnapshot();
    };
}

void TfrmSelectCustom::actPrintListExecute()
{
    PrepareReport();
    dxcpSelectlnkSelectList.Print(this);
}

void TfrmSelectCustom::actPreviewListExecute()
{
    PrepareReport();
    dxcpSelectlnkSelectList.Preview(this);
}

void TfrmSelectCustom::actPrintItemExecute()
{
    ShowFeatureUnavailable(QStringLiteral("Print Item"));
}

void TfrmSelectCustom::actPreviewItemExecute()
{
    ShowFeatureUnavailable(QStringLiteral("Preview Item"));
}

namespace {
// The wait box with "Saving" while it lives.
struct TSavingBox
{
    // Shows the box on construction and hides it in the destructor, so it closes on any way out of
    // the export, including an exception. Copying is disabled so that only one object hides the
    // box.
    explicit TSavingBox(TWaitBox2aDialog* box) : Box(box)
    {
        Box->ShowWait(QStringLiteral("Saving"));
    }
    ~TSavingBox() { Box->HideWait(); }
    TSavingBox(const TSavingBox&) = delete;
    TSavingBox& operator=(const TSavingBox&) = delete;
    TWaitBox2aDialog* Box;
};
} // namespace

void TfrmSelectCustom::actExportGrdToExcelExecute()
{
    const QString fileName = dlgExportToExcel.Execute();
    if (fileName.isEmpty())
        return;
    // The box appears only after a name is chosen and stays up until the export call returns.
    TSavingBox saving(dlgWaitBox);
    ExportGridToExcelFile(FGridKit->ActiveGrid(), fileName);
}

void TfrmSelectCustom::actExportGrdToTextExecute()
{
    const QString fileName = dlgExportToText.Execute();
    if (fileName.isEmpty())
        return;
    TSavingBox saving(dlgWaitBox);
    ExportGridToTextFile(FGridKit->ActiveGrid(), fileName, TCsvLayout::ListExport());
}

void TfrmSelectCustom::actFieldChooserExecute()
{
    FGridKit->ShowFieldChooser();
}

void TfrmSelectCustom::actFilteringExecute()
{
    // When this runs, the action's check state already holds the value after the toggle, and it
    // becomes the new filtering state.
    FGridKit->SetFiltering(actFiltering->isChecked());
}

void TfrmSelectCustom::actGroupingExecute()
{
    FGridKit->SetGroupPanelVisible(actGrouping->isChecked());
}
