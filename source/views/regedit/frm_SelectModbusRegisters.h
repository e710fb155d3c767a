#pragma once
// The "Advanced Access" register map editor: lists the registers of any map of the register-map
// catalogue (one map per tab, or all maps grouped on "ALL"), reads their values from the device,
// lets the user edit a value as a number, as hex bytes or as two characters, and writes one
// value or whole maps back (EEPROM maps behind the guard word), with optional polling and a
// comma-separated data log. It lives inside the device view that created it (FOwnerView) and
// runs every device exchange as a request of the access queue under the source "ADVANCED".
// The session (TRegEditSession) does the device work, the edits, the polling and the data log;
// this form lays out the grid and the controls, and is the session's host.
#include "frm_SelectCustom.h"
#include "pd_regeditsession.h"
#include "pd_viewtools.h"

#include <QFont>
#include <QPointer>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QSortFilterProxyModel;
class QSpinBox;
class QTabBar;
class QTimer;
class QToolButton;
class TGridTableModel;
class TWaitBox3Dialog;

class Tfrmselectmodbusregisters : public TfrmSelectCustom,
                                  public IRegEditHost,
                                  public IRegisterEditor
{
    Q_OBJECT
  public:
    // The grid's columns, as the session knows them.
    using enum RegEdit::TColumn;

    explicit Tfrmselectmodbusregisters(TRegEditContext context, QWidget* parent = nullptr);
    ~Tfrmselectmodbusregisters() override;

    // Overrides of the view base.
    void InitializeViewOnCreate() override;
    void FinalizeViewOnDestroy() override;
    void ResetGrid() override;
    void UpdateActions() override;

    // What the device view asks of its register editor.
    void SetDeviceConnected(bool Connected) override { FDeviceConnected = Connected; }
    void SetAutoLogging(bool On) override;

    // The editor's own operations.
    void LogReadingsToFile(const QString& Tag);
    void ReturnToDeviceScreen();
    void SaveGridState();
    void RestoreGridState();
    void UpdateRegisterCount();
    bool ByteAddressing() { return FSession->ByteAddressing(); }

    // Tabs, the grid's rows and edits.
    void BuildMapTabs();
    void tbcListSelectChange(int index);
    bool OnAllTab() const;
    // The catalogue row of a grid index (nullopt for a group row).
    std::optional<int> RegIndexOf(const QModelIndex& gridIndex) const;
    std::optional<int> FocusedRegIndex() const override;
    void FocusRegIndex(int regIndex);
    // The maps a get-all or set-all runs over.
    QStringList ChooseMaps() const override;
    // Applies a typed text to a row (the grid's edit): the checks, the conversion, the changed
    // flag and, with "Auto Set on Change", the write. False when the text was refused.
    bool PostEdit(int regIndex, int column, const QString& typed);
    // Ends a cell edit that is still open, taking what was typed.
    void PostPendingEdit() override;
    bool Editing() const override;

    QPointer<QWidget> FOwnerView;
    bool FDeviceConnected = false;
    bool FBulkRunning = false;
    // The grid's cell editor while one is open.
    QPointer<QWidget> FOpenEditor;
    qint64 FSaveFocusedIndex = -1;

    QTabBar* tbcListSelect;
    QToolButton* btnGetAllData;
    QToolButton* btnSetAllData;
    QToolButton* btnGetDatum;
    QToolButton* btnSetDatum;
    QCheckBox* chkAutoSetOnChange;
    QToolButton* btnAutoPolling;
    QSpinBox* spnPollingInterval;
    QLabel* lblAddressType;
    QCheckBox* chkReverseByteOrder;
    QLabel* lblLastReading;
    QLabel* lblRegisterCount;
    QTimer* tmrPolling;
    TWaitBox3Dialog* dlgWaitProgress;

    QAction* actGetAllData;
    QAction* actSetAllData;
    QAction* actGetDatum;
    QAction* actSetDatum;
    QAction* actAutoPolling;
    QAction* actReturnToDeviceScreen;
    QAction* actLogData;
    QAction* actHexAddresses;
    QAction* actAutoLogging;
    QAction* actExpandAll;
    QAction* actCollapseAll;

    TGridTableModel* adsModbusRegisters() const { return FModel; }

  protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

    // The session's host.
    TRegEditOptions Options() const override;
    bool HasRows() const override;
    std::vector<int> TopLevelRegIndexes() const override;
    void BeginBulk() override;
    void EndBulk() override;
    void ShowStatus(const QString& text) override;
    void ShowLastReading(const QString& text) override;
    void RowsChanged(std::optional<int> regIndex) override;
    void ReadingDone() override;
    void FocusGrid() override;
    void EditAgain(int regIndex) override;
    void AutoLoggingOff() override;

  private:
    void BuildForm();
    void BuildModel();
    QWidget* BuildBottomPanel();
    QWidget* BuildFooter();
    void ApplyHexAddresses();
    void SetAutoPolling(bool on);
    void QueueRequest(TRegEditRequest request);
    // A row's cell in the grid on show (invalid when the row is not on it).
    QModelIndex GridCell(int regIndex, int column) const;

    TRegEditContext FContext;
    std::unique_ptr<TRegEditSession> FSession;
    TGridTableModel* FModel = nullptr;
    QSortFilterProxyModel* FRange = nullptr;
    int FCurrentTab = -1;
    // The column of the last posted edit, where a refused send opens the editor again.
    int FLastEditingFieldIndex = colDataValueWrapper;
    int FSaveTopRow = -1;
    QStringList FSaveExpanded;
    // The value cells' font: built again only when the form's point size changes, not on every
    // font query of the grid.
    QFont FValueFont;
    std::optional<qreal> FValueFontSize;
};

// The editor inside a device view (or its stand-in): loads the register maps of the connected
// device's register table version into the catalogue, creates the editor with the program's
// objects, FOwnerView = ownerView and FDeviceConnected set, and runs its set-up. The caller
// places it and shows it.
Tfrmselectmodbusregisters* CreateRegisterEditor(QWidget* ownerView);
