/*
 * Lays out the register editor form and acts as host to a TRegEditSession, which the constructor
 * creates before the model and the form. The data actions only queue requests on the session.
 * InitializeViewOnCreate loads settings and chooses the first map tab, and FinalizeViewOnDestroy
 * shuts the session down and saves the settings. UpdateActions enables controls by rows,
 * connection and polling state. After each show, a posted WM_AFTERSHOW stops any access and puts
 * focus on the first row. CreateRegisterEditor loads the maps and runs this set-up in order.
 */
#include "frm_SelectModbusRegisters.h"

#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "WinMessage.h"
#include "app_info.h"
#include "dm_Main.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_gridmodel.h"
#include "pd_regeditgrid.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

Tfrmselectmodbusregisters::Tfrmselectmodbusregisters(TRegEditContext context, QWidget* parent)
    : TfrmSelectCustom(parent), FContext(context)
{
    setObjectName(QStringLiteral("frmselectmodbusregisters"));
    setWindowTitle(QStringLiteral("Modbus Registers"));
    // The session must exist before BuildModel and BuildForm, because the timer and progress
    // pointers taken next, and the delegate's lock check, all come from it.
    FSession = std::make_unique<TRegEditSession>(FContext, *this, dlgWaitBox, this);
    tmrPolling = &FSession->tmrPolling;
    dlgWaitProgress = FSession->ProgressBox();
    BuildModel();
    BuildForm();
}

Tfrmselectmodbusregisters::~Tfrmselectmodbusregisters()
{
    // Shuts the session down before the unique_ptr destroys it, while the form's members are still
    // alive.
    FSession->Shutdown();
}

QWidget* Tfrmselectmodbusregisters::BuildBottomPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlBottom"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    // setDefaultAction makes each tool button follow its action's text, enabled state and checked
    // state, so UpdateActions controls the buttons through the actions.
    auto button = [&](QAction* a, const char* name) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumHeight(28);
        row->addWidget(b);
        return b;
    };
    btnGetAllData = button(actGetAllData, "btnGetAllData");
    btnSetAllData = button(actSetAllData, "btnSetAllData");
    btnGetDatum = button(actGetDatum, "btnGetDatum");
    btnSetDatum = button(actSetDatum, "btnSetDatum");
    row->addSpacing(12);
    chkAutoSetOnChange = new QCheckBox(QStringLiteral("Auto Set on Change"), panel);
    chkAutoSetOnChange->setObjectName(QStringLiteral("chkAutoSetOnChange"));
    row->addWidget(chkAutoSetOnChange);
    row->addStretch();
    btnAutoPolling = button(actAutoPolling, "btnAutoPolling");
    row->addWidget(new QLabel(QStringLiteral("Interval"), panel));
    spnPollingInterval = new QSpinBox(panel);
    spnPollingInterval->setObjectName(QStringLiteral("spnPollingInterval"));
    // 1 to 300 seconds, with 4 until the settings load. Each change goes straight to the session.
    spnPollingInterval->setRange(1, 300);
    spnPollingInterval->setSingleStep(1);
    spnPollingInterval->setValue(4);
    spnPollingInterval->setToolTip(QStringLiteral("Polling interval in seconds"));
    connect(spnPollingInterval, &QSpinBox::valueChanged, this,
            [this](int seconds) { FSession->SetPollingInterval(seconds); });
    row->addWidget(spnPollingInterval);
    return panel;
}

QWidget* Tfrmselectmodbusregisters::BuildFooter()
{
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("pnlFooter"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(6, 2, 6, 2);
    lblAddressType = new QLabel(footer);
    lblAddressType->setObjectName(QStringLiteral("lblAddressType"));
    chkReverseByteOrder = new QCheckBox(QStringLiteral("Reverse Decode Byte Order"), footer);
    chkReverseByteOrder->setObjectName(QStringLiteral("chkReverseByteOrder"));
    lblLastReading = new QLabel(footer);
    lblLastReading->setObjectName(QStringLiteral("lblLastReading"));
    lblRegisterCount = new QLabel(footer);
    lblRegisterCount->setObjectName(QStringLiteral("lblRegisterCount"));
    row->addWidget(lblAddressType);
    row->addSpacing(16);
    row->addWidget(chkReverseByteOrder);
    row->addStretch();
    row->addWidget(lblLastReading);
    row->addSpacing(16);
    row->addWidget(lblRegisterCount);
    return footer;
}

void Tfrmselectmodbusregisters::BuildForm()
{
    // Every handler runs through connectGuarded. The handler lambda is captured by value, so it
    // outlives this call.
    auto action = [this](const char* name, const QString& caption, auto handler) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connectGuarded(a, &QAction::triggered, this, [this, handler] { handler(); });
        return a;
    };
    // The data actions only queue a request; the session runs the device exchange.
    actGetAllData = action("actGetAllData", QStringLiteral("Get All Data"),
                           [this] { QueueRequest(TRegEditRequest::GetAllData); });
    actSetAllData = action("actSetAllData", QStringLiteral("Set All Data"),
                           [this] { QueueRequest(TRegEditRequest::SetAllData); });
    actGetDatum = action("actGetDatum", QStringLiteral("Get Datum"),
                         [this] { QueueRequest(TRegEditRequest::GetDatum); });
    actGetDatum->setToolTip(QStringLiteral("Get single data value"));
    actSetDatum = action("actSetDatum", QStringLiteral("Set Datum"),
                         [this] { QueueRequest(TRegEditRequest::SetDatum); });
    actSetDatum->setToolTip(QStringLiteral("Set single data value"));
    actAutoPolling = action("actAutoPolling", QStringLiteral("Auto Polling"),
                            [this] { QueueRequest(TRegEditRequest::ToggleAutoPolling); });
    // The checked state is what UpdateActions and SetAutoPolling read as "polling on".
    actAutoPolling->setCheckable(true);
    actReturnToDeviceScreen =
        action("actReturnToDeviceScreen", QStringLiteral("Exit to RV-500 Main"),
               [this] { ReturnToDeviceScreen(); });
    // A cancelled input box gives nullopt and logs nothing; an empty tag still logs.
    actLogData = action("actLogData", QStringLiteral("Log Data"), [this] {
        const std::optional<QString> tag =
            UI().InputBox(QStringLiteral("Log Data"), QStringLiteral("Enter data tag:"), QString());
        if (tag)
            LogReadingsToFile(*tag);
    });
    actHexAddresses =
        action("actHexAddresses", QStringLiteral("Hex Addresses"), [this] { ApplyHexAddresses(); });
    actHexAddresses->setCheckable(true);
    // The setting is written when the user toggles the action. triggered is not emitted by
    // setChecked, so loading the setting in InitializeViewOnCreate does not write it back.
    actAutoLogging = action("actAutoLogging", QStringLiteral("Auto Logging"), [this] {
        if (FContext.Settings)
            FContext.Settings->Write(Settings::AutoLogging, actAutoLogging->isChecked());
    });
    actAutoLogging->setCheckable(true);
    // Expanding or collapsing changes which rows are visible, so the count is refreshed.
    actExpandAll = action("actExpandAll", QStringLiteral("Expand All Maps"), [this] {
        dbgSelectMainTree->expandAll();
        UpdateRegisterCount();
    });
    actCollapseAll = action("actCollapseAll", QStringLiteral("Collapse All Maps"), [this] {
        dbgSelectMainTree->collapseAll();
        UpdateRegisterCount();
    });

    auto* tools = new QToolBar(QStringLiteral("Modbus Registers"), this);
    tools->setObjectName(QStringLiteral("tlbModbusRegisters"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(actReturnToDeviceScreen);
    tools->addSeparator();
    tools->addActions(
        {actExportGrdToExcel, actExportGrdToText, actLogData, actPrintList, actRecordRefresh});
    auto* options = new QMenu(QStringLiteral("Options"), this);
    options->setObjectName(QStringLiteral("mnuOptionsDropDown"));
    options->addActions({actHexAddresses, actAutoLogging});
    auto* optionsButton = new QToolButton(tools);
    optionsButton->setObjectName(QStringLiteral("btnOptions"));
    optionsButton->setText(QStringLiteral("Options"));
    optionsButton->setMenu(options);
    optionsButton->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(optionsButton);

    mnuSelectMainPopup->clear();
    mnuSelectMainPopup->addActions({actExpandAll, actCollapseAll});

    // One delegate serves both the flat grid and the tree. It asks the session whether the value
    // columns are locked and records the open editor in FOpenEditor.
    auto* delegate = new TRegEditDelegate(
        this, [this] { return FSession->ValueColumnsLocked(); }, FOpenEditor);
    dbgSelectMain->setItemDelegate(delegate);
    dbgSelectMainTree->setItemDelegate(delegate);
    // Editing starts on a double-click, on the edit key, or when any key is typed.
    for (QAbstractItemView* grid : {static_cast<QAbstractItemView*>(dbgSelectMain),
                                    static_cast<QAbstractItemView*>(dbgSelectMainTree)})
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    dbgSelectMain->verticalHeader()->setDefaultSectionSize(22);
    // These also fire when the user expands or collapses a single map, not only from the two
    // actions.
    connect(dbgSelectMainTree, &QTreeView::expanded, this, [this] { UpdateRegisterCount(); });
    connect(dbgSelectMainTree, &QTreeView::collapsed, this, [this] { UpdateRegisterCount(); });

    tbcListSelect = new QTabBar(this);
    tbcListSelect->setObjectName(QStringLiteral("tbcListSelect"));
    tbcListSelect->setShape(QTabBar::RoundedEast);
    tbcListSelect->setExpanding(false);
    tbcListSelect->setUsesScrollButtons(true);
    // Thirty maps do not fit the height: the bar scrolls instead of stretching the view.
    tbcListSelect->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    connectGuarded(tbcListSelect, &QTabBar::currentChanged, this,
                   [this](int index) { tbcListSelectChange(index); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(tools);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    // The grid panel takes all the spare width, and the tab bar keeps its fixed width on the
    // right.
    middle->addWidget(GridPanel(), 1);
    GridPanel()->show();
    middle->addWidget(tbcListSelect);
    outer->addLayout(middle, 1);
    outer->addWidget(BuildBottomPanel());
    outer->addWidget(BuildFooter());
}

void Tfrmselectmodbusregisters::InitializeViewOnCreate()
{
    TfrmSelectCustom::InitializeViewOnCreate();
    // The proxy is bound before the columns are sized and hidden, because the header's sections
    // come from the bound model.
    BindList(FRange);
    for (int c = 0; c < colCount; ++c)
        dbgSelectMain->horizontalHeader()->resizeSection(c, FModel->Column(c).Width);
    for (int c : {colMapName, colDataValue, colDataType, colDataSize, colIsDirty, colRegIndex,
                  colGroupMapName, colDataValueText})
        dbgSelectMain->horizontalHeader()->setSectionHidden(c, true);
    // Changed flags left from a previous use of the catalogue are cleared before any edit here.
    if (FContext.Catalogue)
        FContext.Catalogue->ClearChangedFlags();
    TAppInfo* s = FContext.Settings;
    if (s) {
        chkAutoSetOnChange->setChecked(s->Read(Settings::AutoSetOnChange));
        spnPollingInterval->setValue(s->Read(Settings::PollingInterval));
        chkReverseByteOrder->setChecked(s->Read(Settings::ReverseDecodeByteOrder));
        actHexAddresses->setChecked(s->Read(Settings::HexAddresses));
        actAutoLogging->setChecked(s->Read(Settings::AutoLogging));
    }
    // Passed explicitly, because setValue emits no valueChanged when the stored interval equals
    // the current value of 4.
    FSession->SetPollingInterval(spnPollingInterval->value());
    // Runs even without settings, so the address display always matches the action's state.
    ApplyHexAddresses();
    lblAddressType->setText(QStringLiteral("addressing mode: ") + FSession->GetAddressingMode());
    BuildMapTabs();
    // Tabs are shown when there are no settings.
    const bool showTabs = !s || s->Read(Settings::ShowModbusMapTabs);
    if (tbcListSelect->count() > 0) {
        // With tabs shown the first tab is chosen; with tabs hidden the last one is.
        const int first = showTabs ? 0 : tbcListSelect->count() - 1;
        // setCurrentIndex emits currentChanged only on a change, so a tab that is already current
        // is loaded by calling the handler directly.
        if (tbcListSelect->currentIndex() == first)
            tbcListSelectChange(first);
        else
            tbcListSelect->setCurrentIndex(first);
    }
    tbcListSelect->setVisible(showTabs);
}

void Tfrmselectmodbusregisters::SetAutoLogging(bool On)
{
    actAutoLogging->setChecked(On);
}

void Tfrmselectmodbusregisters::FinalizeViewOnDestroy()
{
    // The session stops before the base finalizes the view and before the settings are saved.
    FSession->Shutdown();
    TfrmSelectCustom::FinalizeViewOnDestroy();
    if (TAppInfo* s = FContext.Settings) {
        s->Write(Settings::AutoSetOnChange, chkAutoSetOnChange->isChecked());
        s->Write(Settings::PollingInterval, spnPollingInterval->value());
        s->Write(Settings::ReverseDecodeByteOrder, chkReverseByteOrder->isChecked());
        s->Write(Settings::HexAddresses, actHexAddresses->isChecked());
        // Auto logging is not written here; its action's handler writes it at each toggle.
        s->Write(Settings::AdvancedSlaveAddress, ConnectedSlaveAddress);
    }
}

void Tfrmselectmodbusregisters::UpdateActions()
{
    TfrmSelectCustom::UpdateActions();
    // Rows are counted on the proxy, so a map tab with no rows disables the device actions.
    const bool hasRows = FRange->rowCount() > 0;
    const bool device = hasRows && FDeviceConnected;
    const bool polling = actAutoPolling->isChecked();
    // Single and whole-map transfers are disabled while polling, but the polling action stays
    // enabled so it can be switched off.
    for (QAction* a : {actGetAllData, actSetAllData, actGetDatum, actSetDatum})
        a->setEnabled(device && !polling);
    chkAutoSetOnChange->setEnabled(device);
    actAutoPolling->setEnabled(device);
    actExpandAll->setEnabled(OnAllTab());
    actCollapseAll->setEnabled(OnAllTab());
    actHexAddresses->setEnabled(true);
    // No return to the device screen is offered in direct access mode.
    actReturnToDeviceScreen->setEnabled(!DirectAccessMode);
}

// ---- show, messages, leaving ----------------------------------------------------------------

void Tfrmselectmodbusregisters::showEvent(QShowEvent* e)
{
    TfrmSelectCustom::showEvent(e);
    // Posted rather than run here, so the work happens after the show has finished.
    PostMessage(this, WM_AFTERSHOW);
}

bool Tfrmselectmodbusregisters::event(QEvent* e)
{
    if (e->type() == TWinMessageEvent::EventType()) {
        auto* m = static_cast<TWinMessageEvent*>(e);
        if (m->Msg == WM_AFTERSHOW) {
            guarded([&] {
                // Any running access is stopped, then the first row's name cell becomes current in
                // the active grid when it has rows. Focus goes to the grid even when it is empty.
                FSession->AbortAccess();
                QAbstractItemView* grid = GridKit().ActiveGrid();
                if (grid->model() && grid->model()->rowCount() > 0)
                    grid->setCurrentIndex(grid->model()->index(0, colVarName));
                grid->setFocus();
            });
            return true;
        }
        if (m->Msg == WM_BACKTODEVICESCREEN) {
            guarded([&] { ReturnToDeviceScreen(); });
            return true;
        }
    }
    return TfrmSelectCustom::event(e);
}

void Tfrmselectmodbusregisters::SetAutoPolling(bool on)
{
    // setChecked does not emit triggered, so no toggle request is queued. When turning polling
    // off, the session is stopped directly.
    actAutoPolling->setChecked(on);
    if (!on)
        FSession->StopPolling();
}

void Tfrmselectmodbusregisters::ReturnToDeviceScreen()
{
    SetAutoPolling(false);
    // FOwnerView is a QPointer, so it is null when the owning view has already been destroyed, and
    // nothing is posted.
    if (FOwnerView)
        PostMessage(FOwnerView, WM_EXITADVANCEDMODE);
}

Tfrmselectmodbusregisters* CreateRegisterEditor(QWidget* ownerView)
{
    // The maps for the device's table version are loaded before the editor builds its model from
    // the catalogue.
    if (dmMain)
        dmMain->LoadRegisterMaps(G_RegisterTableVer);
    // Held in a unique_ptr while set-up runs, so an exception deletes the editor. The editor has
    // no parent, and ownership passes to the caller on release.
    auto editor = std::make_unique<Tfrmselectmodbusregisters>(TRegEditContext::Program());
    editor->FOwnerView = ownerView;
    editor->FormCreate();
    // The editor is marked connected and its actions refreshed only after FormCreate, so the first
    // UpdateActions sees the bound rows.
    editor->FDeviceConnected = true;
    editor->UpdateActions();
    return editor.release();
}
