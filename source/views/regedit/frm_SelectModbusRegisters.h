#pragma once
// The "Advanced Access" register map editor: lists the registers of any map of the register-map
// catalogue (one map per tab, or all maps grouped on "ALL"), reads their values from the device,
// lets the user edit a value as a number, as hex bytes or as two characters, and writes one
// value or whole maps back (EEPROM maps behind the guard word), with optional polling and a
// comma-separated data log. It lives inside the device view that created it (FOwnerView) and
// runs every device exchange as a request of the access queue under the source "ADVANCED".
#include "frm_SelectCustom.h"
#include "pd_regeditdevice.h"

#include <QDateTime>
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
class TdmAccessQueue;
class TdmMain;
class TGridTableModel;
class TMiddleTier;
class TQueueArgument;
class TViewRequestTable;
class TWaitBox3Dialog;
class TAppInfo;

// The objects the editor works with, handed over when it is created.
struct TRegEditContext
{
    TdmAccessQueue* Queue = nullptr;
    TpdModbus* Master = nullptr;
    TdmMain* Catalogue = nullptr;
    TAppInfo* Settings = nullptr;
    TMiddleTier* MiddleTier = nullptr; // writes the user events; none: they are only traced
    // The program's objects (AccessQueue, Modbus, dmMain, AppInfo, MiddleTier).
    static TRegEditContext Program();
};

// The argument of "SENDDATAPACKET": a posted row as it was when it was posted.
struct TSendDataPacket
{
    int RegIndex = 0;
    int Address = 0;
    double DataValue = 0; // carried as a double: 32-bit values stay exact
    int DataType = 0;
    int DataSize = 0;
    QString MemoryType;
    bool Logging = false;
    std::optional<double> OldValue;
};

class Tfrmselectmodbusregisters : public TfrmSelectCustom
{
    Q_OBJECT
  public:
    // Source model columns. The list order comes first, so that the tree form spans the group
    // rows' text from it (the map name before it on screen is hidden).
    enum TColumn {
        colListOrder,
        colMapName,
        colAddress,
        colHexAddr,
        colVarName,
        colDataTypeStr,
        colDataHex,
        colDataValue,
        colDataType,
        colDataSize,
        colIsDirty,
        colRegIndex,
        colGroupMapName,
        colDataValueWrapper,
        colDataValueText,
        colCount
    };

    explicit Tfrmselectmodbusregisters(TRegEditContext context, QWidget* parent = nullptr);
    ~Tfrmselectmodbusregisters() override;

    // Overrides of the view base.
    void InitializeViewOnCreate() override;
    void FinalizeViewOnDestroy() override;
    void ResetGrid() override;
    void UpdateActions() override;

    // The editor's own operations, in slot order.
    virtual QString GetAddressingMode();
    virtual QString GetMemoryType(const QString& MapName);
    virtual void GetAllData_ByteAddr(bool Interactive);
    virtual void GetAllData_WordAddr(bool Interactive);

    int GetMapData_ByteAddr(const QString& MapName, bool Interactive);
    int GetMapData_WordAddr(const QString& MapName, bool Interactive);
    void SendAllData_ByteAddr(bool Interactive);
    void SendAllData_WordAddr(bool Interactive);
    void SendMapData_ByteAddr(const QString& MapName, bool Interactive);
    void SendMapData_WordAddr(const QString& MapName, bool Interactive);
    void GetDatum_ByteAddr(bool Interactive);
    void GetDatum_WordAddr(bool Interactive);
    void SendDatum(const TSendDataPacket& packet, bool Interactive);
    void LogReadingsToFile(const QString& Tag);
    void ReturnToDeviceScreen();
    void SaveGridState();
    void RestoreGridState();
    void UpdateRegisterCount();
    bool ByteAddressing() { return GetAddressingMode() == QStringLiteral("byte"); }

    // Callbacks of the queued requests.
    void Queued_GetAllData(TQueueArgument& Arg);
    void Queued_SetAllData(TQueueArgument& Arg);
    void Queued_GetDatum(TQueueArgument& Arg);
    void Queued_SetDatum(TQueueArgument& Arg);
    void Queued_ToggleAutoPolling(TQueueArgument& Arg);
    void Queued_AutoPoll(TQueueArgument& Arg);
    void Queued_SendDataPacket(TQueueArgument& Arg);
    void Queued_CreateUserEvent(TQueueArgument& Arg);
    void Queued_CreateUserEventsByList(TQueueArgument& Arg);

    // Tabs, the grid's rows and edits.
    void BuildMapTabs();
    void tbcListSelectChange(int index);
    bool OnAllTab() const;
    // The catalogue row of a grid index (nullopt for a group row).
    std::optional<int> RegIndexOf(const QModelIndex& gridIndex) const;
    std::optional<int> FocusedRegIndex() const;
    void FocusRegIndex(int regIndex);
    // The maps a get-all or set-all runs over.
    QStringList ChooseMaps() const;
    // Applies a typed text to a row (the grid's edit): the checks, the conversion, the changed
    // flag and, with "Auto Set on Change", the write. False when the text was refused.
    bool PostEdit(int regIndex, int column, const QString& typed);
    // Ends a cell edit that is still open, taking what was typed.
    void PostPendingEdit();
    bool Editing() const;

    QPointer<QWidget> FOwnerView;
    bool FDeviceConnected = false;
    bool FSending = false;
    bool FDestroying = false;
    bool FValueColumnsLocked = false;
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

  private:
    void BuildForm();
    void BuildModel();
    QWidget* BuildBottomPanel();
    QWidget* BuildFooter();
    void ApplyHexAddresses();
    void SetAutoPolling(bool on);
    void tmrPollingTimer();
    void QueueRequest(const char* Operation, TQueueArgument Argument);
    void GetAllData(bool byteAddressed, bool Interactive);
    int GetMapData(const QString& MapName, bool byteAddressed, bool Interactive);
    void SendAllData(bool byteAddressed, bool Interactive);
    void SendMapData(const QString& MapName, bool byteAddressed, bool Interactive);
    void GetDatum(bool byteAddressed, bool Interactive);
    // A get-all of the editor's addressing, then a data-log line when "Auto Logging" is on
    // (a file error warns once and switches auto-logging off).
    void PollOnce(bool Interactive);
    // A failed exchange: beep and status bar; raised again when Interactive.
    void CommFailure(const std::exception& e, bool Interactive);
    QStringList TopLevelValueTexts() const;
    TSendDataPacket PacketOf(int regIndex) const;

    void BuildRequests();

    TRegEditContext FContext;
    std::unique_ptr<TRegEditDevice> FDevice;
    std::unique_ptr<TViewRequestTable> FRequests;
    TGridTableModel* FModel = nullptr;
    QSortFilterProxyModel* FRange = nullptr;
    int FCurrentTab = -1;
    int FSaveTopRow = -1;
    QStringList FSaveExpanded;
    QDateTime FProgressStart;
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
