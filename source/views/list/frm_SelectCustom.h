#pragma once
// The list-form layer: the second level of the view-form tree, base of the register map editor
// and of the instrument views. It turns the base's list grid into a list view: print and
// preview the list, export the grid to an Excel file or a comma-separated text file, switch the
// filter row and the group panel, open the field chooser, and name the grid's section of the
// grid-layout file. It is never shown by itself.
//
// A descendant gives its list with BindList and places GridPanel() (the filter row, the group
// panel and both forms of the grid) in its own layout and shows it.
#include "frm_SelectBase.h"
#include "pd_gridkit.h"
#include "pd_gridreport.h"

#include <QPointer>
#include <memory>

class QAction;
class QTimer;

// A save-file dialog's settings (title, filter, default extension, initial folder).
struct TSaveDialogSettings
{
    QString Title;
    QString Filter;
    QString DefaultExt;
    QString InitialDir;
    // Asks for a file name; the default extension is added to a name without one. Empty when
    // cancelled.
    QString Execute() const;
};

class TfrmSelectCustom : public TfrmSelectBase
{
    Q_OBJECT
  public:
    explicit TfrmSelectCustom(QWidget* parent = nullptr);
    ~TfrmSelectCustom() override;

    // Traced "TfrmSelectCustom.FormCreate": the grid-layout binding. Descendants call it first.
    void InitializeViewOnCreate() override;
    // A double-click or Enter on a list view does nothing.
    void OpenSelectedItem() override {}

    // The list: the base's data set and the source of the grid kit.
    void BindList(QAbstractItemModel* model);
    TGridKit& GridKit() { return *FGridKit; }
    const TGridKit& GridKit() const { return *FGridKit; }
    QWidget* GridPanel() const { return FGridKit->Panel(); }

    // The grid-layout store: the program's grid-layout file and the caption + "_Grid" at
    // creation. No view turns the store on, so nothing is written there.
    QString GridLayoutFile() const { return FGridLayoutFile; }
    QString GridLayoutSection() const { return FGridLayoutSection; }

    // Re-evaluates the actions' enabled states (runs on a short timer, like idle updates).
    virtual void UpdateActions();

    // Handlers.
    void actFileExitExecute();
    void actHelpAboutExecute();
    void actHelpContentsExecute();
    void actResetGridExecute();
    void actFileLoginExecute();
    void actPrintListExecute();
    void actPreviewListExecute();
    void actPrintItemExecute();
    void actPreviewItemExecute();
    void actExportGrdToExcelExecute();
    void actExportGrdToTextExecute();
    void actFieldChooserExecute();
    void actFilteringExecute();
    void actGroupingExecute();
    void actRecordRefreshExecute() {}
    void actRecordViewExtraDataExecute() {}

    TSaveDialogSettings dlgExportToExcel;
    TSaveDialogSettings dlgExportToText;
    TGridReportLink dxcpSelectlnkSelectList;

    QAction* actHelpAbout;
    QAction* actHelpContents;
    QAction* actResetGrid;
    QAction* actFileLogin;
    QAction* actPrintList;
    QAction* actPreviewList;
    QAction* actPrintItem;
    QAction* actPreviewItem;
    QAction* actExportGrdToExcel;
    QAction* actExportGrdToText;
    QAction* actFieldChooser;
    QAction* actFiltering;
    QAction* actGrouping;
    QAction* actRecordRefresh;
    QAction* actRecordViewExtraData;
    // Without a handler here; descendants attach theirs.
    QAction* actMoveUp;
    QAction* actMoveDown;
    QAction* actPrinterSetup;
    QAction* actShowTreeView;
    QAction* actReturnToSplash;

    QMenu* mnuFile;
    QMenu* mnuRecord;
    QMenu* mnuOptions;
    QMenu* mnuHelp;

  protected:
    // A new action of the list, its trigger guarded.
    QAction* NewAction(const char* name, const QString& caption,
                       void (TfrmSelectCustom::*handler)());
    QTimer* tmrUpdateActions;

  private:
    void PrepareReport();
    std::unique_ptr<TGridKit> FGridKit;
    QString FGridLayoutFile;
    QString FGridLayoutSection;
};
