#include "frm_SelectModbusRegisters.h"

#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "WinMessage.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "dm_Main.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_gridmodel.h"
#include "pd_middletier.h"
#include "pd_viewrequests.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kAllTab = QStringLiteral("ALL");
const QColor kValueText(0x00, 0x00, 0xC0);
const QColor kValueBack(0xE6, 0xF0, 0xFF);
const QColor kChangedBack(0x80, 0x00, 0x00);
const QColor kHexBack(0xFF, 0xFF, 0xE1);
const QColor kListOrderBack(0xD4, 0xD0, 0xC8);

bool IsValueColumn(int c)
{
    using T = Tfrmselectmodbusregisters;
    return c == T::colDataValue || c == T::colDataValueWrapper || c == T::colDataValueText ||
           c == T::colDataHex;
}

// The grid's cell editing: the column in which editing starts is remembered, the value columns
// can be locked while a poll fills them, a refused text reopens the editor with it, and group
// rows are drawn 50 pixels high.
class TRegEditDelegate : public QStyledItemDelegate
{
  public:
    TRegEditDelegate(Tfrmselectmodbusregisters* form) : QStyledItemDelegate(form), FForm(form) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        if (FForm->Session().ValueColumnsLocked() && IsValueColumn(index.column()))
            return nullptr;
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        FForm->FOpenEditor = editor;
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = static_cast<QLineEdit*>(editor);
        line->setText(FRetry.isEmpty() ? index.data(Qt::DisplayRole).toString() : FRetry);
        FRetry.clear();
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        const QString typed = static_cast<QLineEdit*>(editor)->text();
        if (model->setData(index, typed, Qt::EditRole))
            return;
        // Refused: the editor opens again with what was typed.
        QPointer<QAbstractItemView> view =
            qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget());
        const QPersistentModelIndex again(index);
        FRetry = typed;
        QTimer::singleShot(0, FForm, [view, again, this] {
            if (view && again.isValid())
                view->edit(again);
            else
                FRetry.clear();
        });
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        if (FForm->FOpenEditor == editor)
            FForm->FOpenEditor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(TGroupingProxy::IsGroupRole).toBool())
            s.setHeight(50);
        return s;
    }

  private:
    Tfrmselectmodbusregisters* FForm;
    mutable QString FRetry;
};

// Keeps the rows of one map (its group name), or all rows when the key is empty.
class TMapRangeProxy : public QSortFilterProxyModel
{
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetRange(const QString& key)
    {
        FKey = key;
        invalidateFilter();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        return FKey.isEmpty() ||
               sourceModel()
                       ->index(row, Tfrmselectmodbusregisters::colGroupMapName, parent)
                       .data()
                       .toString() == FKey;
    }

  private:
    QString FKey;
};

} // namespace

Tfrmselectmodbusregisters::Tfrmselectmodbusregisters(TRegEditContext context, QWidget* parent)
    : TfrmSelectCustom(parent), FContext(context)
{
    setObjectName(QStringLiteral("frmselectmodbusregisters"));
    setWindowTitle(QStringLiteral("Modbus Registers"));
    FSession = std::make_unique<TRegEditSession>(FContext, *this, dlgWaitBox, this);
    tmrPolling = &FSession->tmrPolling;
    dlgWaitProgress = FSession->ProgressBox();
    BuildModel();
    BuildForm();
}

Tfrmselectmodbusregisters::~Tfrmselectmodbusregisters()
{
    FSession->Shutdown();
}

void Tfrmselectmodbusregisters::BuildModel()
{
    TdmMain* cat = FContext.Catalogue;
    auto row = [cat](int r) -> const TModbusRegisterRow& {
        return cat->ModbusRegisters().at(std::size_t(r));
    };
    auto field = [](const char* name, const QString& caption, auto value) {
        TGridColumnDef c;
        c.FieldName = QString::fromLatin1(name);
        c.Caption = caption;
        c.Value = value;
        return c;
    };
    auto optional = [](const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); };
    auto post = [this](int column) {
        return [this, column](int r, const QVariant& typed) {
            bool ok = false;
            guarded([&] {
                ok = PostEdit(FContext.Catalogue->ModbusRegisters().at(std::size_t(r)).RegIndex,
                              column, typed.toString());
            });
            return ok;
        };
    };
    auto valueStyle = [this, cat, row](int r, int role) -> QVariant {
        const bool changed = r < cat->ChangedFlagCount() && cat->GetChangedFlag(row(r).RegIndex);
        switch (role) {
        case Qt::ForegroundRole:
            return changed ? QColor(Qt::white) : kValueText;
        case Qt::BackgroundRole:
            return changed ? kChangedBack : kValueBack;
        case Qt::FontRole: {
            const qreal size = font().pointSizeF();
            if (FValueFontSize != size) {
                FValueFont = QFont(QStringLiteral("Verdana"));
                FValueFont.setPointSizeF(size);
                FValueFontSize = size;
            }
            return FValueFont;
        }
        }
        return {};
    };
    std::vector<TGridColumnDef> cols(colCount);
    cols[colMapName] = field("MapName", QStringLiteral("Map Name"),
                             [row](int r) { return QVariant(row(r).MapName); });
    cols[colListOrder] =
        field("ListOrder", QString(), [row](int r) { return QVariant(row(r).ListOrder); });
    cols[colListOrder].Alignment = Qt::AlignCenter;
    cols[colListOrder].Width = 49;
    cols[colListOrder].Style = [](int, int role) -> QVariant {
        return role == Qt::BackgroundRole ? QVariant(kListOrderBack) : QVariant();
    };
    cols[colAddress] = field("Address", QStringLiteral("Address"),
                             [row](int r) { return QVariant(row(r).Address); });
    cols[colAddress].Alignment = Qt::AlignRight | Qt::AlignVCenter;
    cols[colHexAddr] = field("HexAddr", QStringLiteral("Hex Addr"),
                             [row](int r) { return QVariant(row(r).HexAddr); });
    cols[colVarName] = field("VarName", QStringLiteral("Register Name"),
                             [row](int r) { return QVariant(row(r).VarName); });
    cols[colVarName].Width = 234;
    cols[colDataTypeStr] = field("DataTypeStr", QStringLiteral("Data Type"),
                                 [row](int r) { return QVariant(row(r).DataTypeStr); });
    cols[colDataTypeStr].Width = 160;
    cols[colDataHex] =
        field("DataHex", QStringLiteral("Hex"), [row](int r) { return QVariant(row(r).DataHex); });
    cols[colDataHex].SetValue = post(colDataHex);
    cols[colDataHex].Width = 110;
    cols[colDataHex].Style = [valueStyle](int r, int role) -> QVariant {
        if (role == Qt::BackgroundRole) {
            const QVariant v = valueStyle(r, role);
            return v.value<QColor>() == kChangedBack ? v : QVariant(kHexBack);
        }
        return role == Qt::ForegroundRole ? valueStyle(r, role) : QVariant();
    };
    cols[colDataValue] = field("DataValue", QStringLiteral("Data Value"),
                               [row, optional](int r) { return optional(row(r).DataValue); });
    cols[colDataValue].SetValue = post(colDataValue);
    cols[colDataValue].Style = valueStyle;
    cols[colDataValue].Alignment = Qt::AlignRight | Qt::AlignVCenter;
    cols[colDataType] = field("DataType", QStringLiteral("DataType"),
                              [row](int r) { return QVariant(row(r).DataType); });
    cols[colDataSize] = field("DataSize", QStringLiteral("DataSize"),
                              [row](int r) { return QVariant(row(r).DataSize); });
    cols[colIsDirty] = field("IsDirty", QStringLiteral("IsDirty"), [row](int r) {
        return row(r).IsDirty ? QVariant(*row(r).IsDirty) : QVariant();
    });
    cols[colRegIndex] = field("RegIndex", QStringLiteral("RegIndex"),
                              [row](int r) { return QVariant(row(r).RegIndex); });
    cols[colGroupMapName] = field("GroupMapName", QStringLiteral("Map"),
                                  [row](int r) { return QVariant(row(r).GroupMapName); });
    // The visible value: the characters of an "ASCII (2 char)" row, the number of any other.
    cols[colDataValueWrapper] =
        field("DataValueText", QStringLiteral("Data Value"), [row, optional](int r) {
            const TModbusRegisterRow& x = row(r);
            return x.DataTypeStr == QStringLiteral("ASCII (2 char)") ? QVariant(x.DataValueText)
                                                                     : optional(x.DataValue);
        });
    cols[colDataValueWrapper].Text = [this, row](int r) {
        const TModbusRegisterRow& x = row(r);
        if (x.DataTypeStr == QStringLiteral("ASCII (2 char)"))
            return x.DataValueText;
        return RowValueText(x, ByteAddressing());
    };
    cols[colDataValueWrapper].SetValue = post(colDataValueWrapper);
    cols[colDataValueWrapper].Style = valueStyle;
    cols[colDataValueWrapper].Alignment = Qt::AlignRight | Qt::AlignVCenter;
    cols[colDataValueWrapper].Width = 120;
    cols[colDataValueText] = field("DataValueText", QStringLiteral("Data Value"),
                                   [row](int r) { return QVariant(row(r).DataValueText); });
    cols[colDataValueText].SetValue = post(colDataValueText);
    cols[colDataValueText].Style = valueStyle;

    FModel = new TGridTableModel([cat] { return cat ? int(cat->ModbusRegisters().size()) : 0; },
                                 std::move(cols), this);
    if (cat) {
        connect(cat, &TdmMain::RegistersReset, FModel, &TGridTableModel::Reload);
        connect(cat, &TdmMain::RegisterChanged, FModel, &TGridTableModel::RowChanged);
    }
    FRange = new TMapRangeProxy(this);
    FRange->setSourceModel(FModel);
}

QWidget* Tfrmselectmodbusregisters::BuildBottomPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlBottom"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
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
    auto action = [this](const char* name, const QString& caption, auto handler) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connectGuarded(a, &QAction::triggered, this, [this, handler] { handler(); });
        return a;
    };
    actGetAllData = action("actGetAllData", QStringLiteral("Get All Data"),
                           [this] { QueueRequest("GETALLDATA"); });
    actSetAllData = action("actSetAllData", QStringLiteral("Set All Data"),
                           [this] { QueueRequest("SETALLDATA"); });
    actGetDatum =
        action("actGetDatum", QStringLiteral("Get Datum"), [this] { QueueRequest("GETDATUM"); });
    actGetDatum->setToolTip(QStringLiteral("Get single data value"));
    actSetDatum =
        action("actSetDatum", QStringLiteral("Set Datum"), [this] { QueueRequest("SETDATUM"); });
    actSetDatum->setToolTip(QStringLiteral("Set single data value"));
    actAutoPolling = action("actAutoPolling", QStringLiteral("Auto Polling"),
                            [this] { QueueRequest("TOGGLEAUTOPOLLING"); });
    actAutoPolling->setCheckable(true);
    actReturnToDeviceScreen =
        action("actReturnToDeviceScreen", QStringLiteral("Exit to RV-500 Main"),
               [this] { ReturnToDeviceScreen(); });
    actLogData = action("actLogData", QStringLiteral("Log Data"), [this] {
        const std::optional<QString> tag =
            UI().InputBox(QStringLiteral("Log Data"), QStringLiteral("Enter data tag:"), QString());
        if (tag)
            LogReadingsToFile(*tag);
    });
    actHexAddresses =
        action("actHexAddresses", QStringLiteral("Hex Addresses"), [this] { ApplyHexAddresses(); });
    actHexAddresses->setCheckable(true);
    actAutoLogging = action("actAutoLogging", QStringLiteral("Auto Logging"), [this] {
        if (FContext.Settings)
            FContext.Settings->Write(Settings::AutoLogging, actAutoLogging->isChecked());
    });
    actAutoLogging->setCheckable(true);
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

    auto* delegate = new TRegEditDelegate(this);
    dbgSelectMain->setItemDelegate(delegate);
    dbgSelectMainTree->setItemDelegate(delegate);
    for (QAbstractItemView* grid : {static_cast<QAbstractItemView*>(dbgSelectMain),
                                    static_cast<QAbstractItemView*>(dbgSelectMainTree)})
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    dbgSelectMain->verticalHeader()->setDefaultSectionSize(22);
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
    BindList(FRange);
    for (int c = 0; c < colCount; ++c)
        dbgSelectMain->horizontalHeader()->resizeSection(c, FModel->Column(c).Width);
    for (int c : {colMapName, colDataValue, colDataType, colDataSize, colIsDirty, colRegIndex,
                  colGroupMapName, colDataValueText})
        dbgSelectMain->horizontalHeader()->setSectionHidden(c, true);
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
    FSession->SetPollingInterval(spnPollingInterval->value());
    ApplyHexAddresses();
    lblAddressType->setText(QStringLiteral("addressing mode: ") + GetAddressingMode());
    BuildMapTabs();
    const bool showTabs = !s || s->Read(Settings::ShowModbusMapTabs);
    if (tbcListSelect->count() > 0) {
        const int first = showTabs ? 0 : tbcListSelect->count() - 1;
        if (tbcListSelect->currentIndex() == first)
            tbcListSelectChange(first);
        else
            tbcListSelect->setCurrentIndex(first);
    }
    tbcListSelect->setVisible(showTabs);
}

void Tfrmselectmodbusregisters::FinalizeViewOnDestroy()
{
    FSession->Shutdown();
    TfrmSelectCustom::FinalizeViewOnDestroy();
    if (TAppInfo* s = FContext.Settings) {
        s->Write(Settings::AutoSetOnChange, chkAutoSetOnChange->isChecked());
        s->Write(Settings::PollingInterval, spnPollingInterval->value());
        s->Write(Settings::ReverseDecodeByteOrder, chkReverseByteOrder->isChecked());
        s->Write(Settings::HexAddresses, actHexAddresses->isChecked());
        s->Write(Settings::AdvancedSlaveAddress, ConnectedSlaveAddress);
    }
}

void Tfrmselectmodbusregisters::ResetGrid()
{
    TfrmSelectCustom::ResetGrid();
    QHeaderView* h = dbgSelectMain->horizontalHeader();
    for (int c = 0; c < colCount; ++c)
        h->setSectionHidden(c, true);
    const std::pair<int, int> shown[] = {{colListOrder, 50},
                                         {colAddress, 120},
                                         {colVarName, 234},
                                         {colDataTypeStr, 160},
                                         {colDataValue, 120}};
    for (int pos = 0; pos < int(std::size(shown)); ++pos) {
        const auto [c, width] = shown[pos];
        h->setSectionHidden(c, false);
        h->moveSection(h->visualIndex(c), pos);
        h->resizeSection(c, width);
    }
    GridKit().SetGroupColumn(GridKit().GroupColumn()); // the tree follows the table's columns
}

void Tfrmselectmodbusregisters::ApplyHexAddresses()
{
    const bool hex = actHexAddresses->isChecked();
    dbgSelectMain->horizontalHeader()->setSectionHidden(colAddress, hex);
    dbgSelectMain->horizontalHeader()->setSectionHidden(colHexAddr, !hex);
    dbgSelectMainTree->header()->setSectionHidden(colAddress, hex);
    dbgSelectMainTree->header()->setSectionHidden(colHexAddr, !hex);
}

void Tfrmselectmodbusregisters::UpdateActions()
{
    TfrmSelectCustom::UpdateActions();
    const bool hasRows = FRange->rowCount() > 0;
    const bool device = hasRows && FDeviceConnected;
    const bool polling = actAutoPolling->isChecked();
    for (QAction* a : {actGetAllData, actSetAllData, actGetDatum, actSetDatum})
        a->setEnabled(device && !polling);
    chkAutoSetOnChange->setEnabled(device);
    actAutoPolling->setEnabled(device);
    actExpandAll->setEnabled(OnAllTab());
    actCollapseAll->setEnabled(OnAllTab());
    actHexAddresses->setEnabled(true);
    actReturnToDeviceScreen->setEnabled(!DirectAccessMode);
}

QString Tfrmselectmodbusregisters::GetAddressingMode()
{
    return FSession->GetAddressingMode();
}

QString Tfrmselectmodbusregisters::GetMemoryType(const QString& MapName)
{
    return FSession->GetMemoryType(MapName);
}

// ---- tabs and grid state --------------------------------------------------------------------

void Tfrmselectmodbusregisters::BuildMapTabs()
{
    const QSignalBlocker block(tbcListSelect);
    while (tbcListSelect->count() > 0)
        tbcListSelect->removeTab(0);
    if (FContext.Catalogue)
        for (const TMapListRow& m : FContext.Catalogue->MapList()) {
            const int t = tbcListSelect->addTab(m.MapName);
            tbcListSelect->setTabData(t, m.GroupMapName);
        }
    tbcListSelect->addTab(kAllTab);
    FCurrentTab = -1;
}

bool Tfrmselectmodbusregisters::OnAllTab() const
{
    return tbcListSelect->currentIndex() >= 0 &&
           tbcListSelect->currentIndex() == tbcListSelect->count() - 1;
}

void Tfrmselectmodbusregisters::tbcListSelectChange(int index)
{
    // The tab stays while a bulk operation has the grid's controls disabled.
    if (FBulkRunning && FCurrentTab >= 0 && index != FCurrentTab) {
        const QSignalBlocker block(tbcListSelect);
        tbcListSelect->setCurrentIndex(FCurrentTab);
        return;
    }
    if (index != FCurrentTab && actAutoPolling->isChecked())
        SetAutoPolling(false);
    FCurrentTab = index;
    THourGlass hourGlass;
    auto* range = static_cast<TMapRangeProxy*>(FRange);
    if (index < tbcListSelect->count() - 1) {
        const QString key = tbcListSelect->tabData(index).toString();
        GridKit().SetGroupColumn(-1);
        dbgSelectMain->horizontalHeader()->setSectionHidden(colGroupMapName, true);
        setWindowTitle(QStringLiteral("Modbus Registers - ") + tbcListSelect->tabText(index));
        Trace::Send(QStringLiteral("Set Range on ") + key);
        range->SetRange(key);
        // A grid with rows always has a focused row, the one Get Datum and Set Datum act on.
        if (!dbgSelectMain->currentIndex().isValid() && dbgSelectMain->model()->rowCount() > 0)
            dbgSelectMain->setCurrentIndex(dbgSelectMain->model()->index(0, colVarName));
    } else {
        Trace::Send(QStringLiteral("Clear Range"));
        range->SetRange(QString());
        setWindowTitle(QStringLiteral("Modbus Registers - All Register Maps"));
        GridKit().SetGroupColumn(colGroupMapName);
        dbgSelectMainTree->collapseAll();
        const QModelIndex current = dbgSelectMainTree->currentIndex();
        const QModelIndex group = current.isValid() && current.parent().isValid()
                                      ? current.parent().siblingAtColumn(0)
                                      : GridKit().GroupingProxy()->index(0, 0);
        if (group.isValid()) {
            dbgSelectMainTree->setCurrentIndex(group);
            dbgSelectMainTree->expand(group);
        }
    }
    UpdateRegisterCount();
    UpdateActions();
}

std::optional<int> Tfrmselectmodbusregisters::RegIndexOf(const QModelIndex& gridIndex) const
{
    const QModelIndex source =
        FRange->mapToSource(GridKit().ToSource(gridIndex.siblingAtColumn(0)));
    if (!source.isValid())
        return std::nullopt;
    return FModel->index(source.row(), colRegIndex).data().toInt();
}

std::optional<int> Tfrmselectmodbusregisters::FocusedRegIndex() const
{
    return RegIndexOf(GridKit().ActiveGrid()->currentIndex());
}

void Tfrmselectmodbusregisters::FocusRegIndex(int regIndex)
{
    const QModelIndex grid =
        GridKit().FromSource(FRange->mapFromSource(FModel->index(regIndex, colVarName)));
    if (grid.isValid())
        GridKit().ActiveGrid()->setCurrentIndex(grid);
}

QStringList Tfrmselectmodbusregisters::ChooseMaps() const
{
    QStringList maps;
    if (OnAllTab()) {
        TGroupingProxy* g = GridKit().GroupingProxy();
        for (int i = 0; i < g->rowCount(); ++i) {
            const QModelIndex group = g->index(i, 0);
            if (dbgSelectMainTree->isExpanded(group) && g->rowCount(group) > 0)
                maps << g->index(0, colMapName, group).data().toString();
        }
    } else if (FRange->rowCount() > 0) {
        const auto focused = FocusedRegIndex();
        const int row = focused ? *focused : FRange->index(0, colRegIndex).data().toInt();
        maps << FContext.Catalogue->ModbusRegisters().at(std::size_t(row)).MapName;
    }
    return maps;
}

void Tfrmselectmodbusregisters::UpdateRegisterCount()
{
    int sum = 0;
    const TdmMain* cat = FContext.Catalogue;
    if (cat) {
        if (OnAllTab()) {
            TGroupingProxy* g = GridKit().GroupingProxy();
            for (int i = 0; i < g->rowCount(); ++i) {
                const QModelIndex group = g->index(i, 0);
                if (!dbgSelectMainTree->isExpanded(group))
                    continue;
                for (int r = 0; r < g->rowCount(group); ++r)
                    sum += g->index(r, colDataSize, group).data().toInt();
            }
        } else {
            QAbstractItemModel* m = dbgSelectMain->model();
            for (int r = 0; r < m->rowCount(); ++r)
                sum += m->index(r, colDataSize).data().toInt();
        }
    }
    lblRegisterCount->setText(QString::number(sum) + QStringLiteral(" registers"));
}

void Tfrmselectmodbusregisters::SaveGridState()
{
    Trace::Send(QStringLiteral("set FSaveFocusedIndex"));
    QAbstractItemView* grid = GridKit().ActiveGrid();
    FSaveTopRow = grid->verticalScrollBar()->value();
    FSaveExpanded.clear();
    TGroupingProxy* g = GridKit().GroupingProxy();
    if (GridKit().Grouped())
        for (int i = 0; i < g->rowCount(); ++i)
            if (dbgSelectMainTree->isExpanded(g->index(i, 0)))
                FSaveExpanded << g->GroupValue(i);
    const QModelIndex current = grid->currentIndex();
    if (const auto reg = RegIndexOf(current))
        FSaveFocusedIndex = *reg;
    else
        FSaveFocusedIndex = current.isValid() ? ~qint64(current.row()) : -1;
}

void Tfrmselectmodbusregisters::RestoreGridState()
{
    Trace::Send(QStringLiteral("FSaveFocusedIndex = ") + QString::number(FSaveFocusedIndex));
    QAbstractItemView* grid = GridKit().ActiveGrid();
    TGroupingProxy* g = GridKit().GroupingProxy();
    if (GridKit().Grouped())
        for (int i = 0; i < g->rowCount(); ++i)
            dbgSelectMainTree->setExpanded(g->index(i, 0),
                                           FSaveExpanded.contains(g->GroupValue(i)));
    if (FSaveFocusedIndex >= 0)
        FocusRegIndex(int(FSaveFocusedIndex));
    else if (FSaveFocusedIndex < -1 && GridKit().Grouped())
        grid->setCurrentIndex(g->index(int(~FSaveFocusedIndex), 0));
    if (FSaveTopRow >= 0)
        grid->verticalScrollBar()->setValue(FSaveTopRow);
    FSaveFocusedIndex = -1;
    FSaveTopRow = -1;
    FSaveExpanded.clear();
}

// ---- show, messages, leaving ----------------------------------------------------------------

void Tfrmselectmodbusregisters::showEvent(QShowEvent* e)
{
    TfrmSelectCustom::showEvent(e);
    PostMessage(this, WM_AFTERSHOW);
}

bool Tfrmselectmodbusregisters::event(QEvent* e)
{
    if (e->type() == TWinMessageEvent::EventType()) {
        auto* m = static_cast<TWinMessageEvent*>(e);
        if (m->Msg == WM_AFTERSHOW) {
            guarded([&] {
                if (FContext.Queue)
                    FContext.Queue->AbortAccess();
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
    actAutoPolling->setChecked(on);
    if (!on)
        FSession->StopPolling();
}

void Tfrmselectmodbusregisters::ReturnToDeviceScreen()
{
    SetAutoPolling(false);
    if (FOwnerView)
        PostMessage(FOwnerView, WM_EXITADVANCEDMODE);
}

Tfrmselectmodbusregisters* CreateRegisterEditor(QWidget* ownerView)
{
    if (dmMain)
        dmMain->LoadRegisterMaps(G_RegisterTableVer);
    auto editor = std::make_unique<Tfrmselectmodbusregisters>(TRegEditContext::Program());
    editor->FOwnerView = ownerView;
    editor->FormCreate();
    editor->FDeviceConnected = true;
    editor->UpdateActions();
    return editor.release();
}
