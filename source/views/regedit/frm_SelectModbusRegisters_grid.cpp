// The register editor's grid: its columns, the map tabs, the rows it shows and chooses, and the
// state a bulk operation keeps.
#include "frm_SelectModbusRegisters.h"

#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "dm_Main.h"
#include "pd_regeditgrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTreeView>

namespace {

const QString kAllTab = QStringLiteral("ALL");

} // namespace

// The grid's data passes through three layers: FModel holds one row per catalogue register, FRange
// narrows it to one map's range, and GridKit shows the result either as a flat table or as a
// grouped tree.
void Tfrmselectmodbusregisters::BuildModel()
{
    TdmMain* cat = FContext.Catalogue;
    TRegGridHooks hooks;
    // ok starts false, so the hook reports a failed post unless PostEdit runs to completion and
    // returns true.
    hooks.Post = [this](int regIndex, int column, const QString& typed) {
        bool ok = false;
        guarded([&] { ok = PostEdit(regIndex, column, typed); });
        return ok;
    };
    // The Verdana value font is rebuilt only when the form's point size differs from the cached
    // FValueFontSize; asking twice at size 9 builds the font once.
    hooks.ValueFont = [this] {
        const qreal size = font().pointSizeF();
        if (FValueFontSize != size) {
            FValueFont = QFont(QStringLiteral("Verdana"));
            FValueFont.setPointSizeF(size);
            FValueFontSize = size;
        }
        return FValueFont;
    };
    hooks.ByteAddressing = [this] { return ByteAddressing(); };
    // The row count is read from the catalogue on each call, and a missing catalogue gives an
    // empty grid.
    FModel = new TGridTableModel([cat] { return cat ? int(cat->ModbusRegisters().size()) : 0; },
                                 RegisterGridColumns(cat, std::move(hooks)), this);
    // Reload follows a full reset of the register list and RowChanged follows a single register,
    // so the grid tracks catalogue edits made outside the form.
    if (cat) {
        connect(cat, &TdmMain::RegistersReset, FModel, &TGridTableModel::Reload);
        connect(cat, &TdmMain::RegisterChanged, FModel, &TGridTableModel::RowChanged);
    }
    FRange = new TMapRangeProxy(this);
    FRange->setSourceModel(FModel);
}

void Tfrmselectmodbusregisters::ResetGrid()
{
    TfrmSelectCustom::ResetGrid();
    QHeaderView* h = dbgSelectMain->horizontalHeader();
    for (int c = 0; c < colCount; ++c)
        h->setSectionHidden(c, true);
    // Each pair is a column and its width, listed in the visual order the columns get; every other
    // column stays hidden.
    const std::pair<int, int> shown[] = {{colListOrder, 50},
                                         {colAddress, 120},
                                         {colVarName, 234},
                                         {colDataTypeStr, 160},
                                         {colDataValue, 120}};
    for (int pos = 0; pos < int(std::size(shown)); ++pos) {
        const auto [c, width] = shown[pos];
        h->setSectionHidden(c, false);
        // Columns are moved left to right, so placing column c at position pos never displaces the
        // ones already placed before it.
        h->moveSection(h->visualIndex(c), pos);
        h->resizeSection(c, width);
    }
    GridKit().SetGroupColumn(GridKit().GroupColumn()); // the tree follows the table's columns
}

void Tfrmselectmodbusregisters::ApplyHexAddresses()
{
    // Exactly one of the decimal and hex address columns is shown, in both the table and the tree.
    const bool hex = actHexAddresses->isChecked();
    dbgSelectMain->horizontalHeader()->setSectionHidden(colAddress, hex);
    dbgSelectMain->horizontalHeader()->setSectionHidden(colHexAddr, !hex);
    dbgSelectMainTree->header()->setSectionHidden(colAddress, hex);
    dbgSelectMainTree->header()->setSectionHidden(colHexAddr, !hex);
}

// ---- tabs and grid state --------------------------------------------------------------------

void Tfrmselectmodbusregisters::BuildMapTabs()
{
    // Blocking signals keeps tbcListSelectChange from running on every tab removed or added during
    // the rebuild.
    const QSignalBlocker block(tbcListSelect);
    while (tbcListSelect->count() > 0)
        tbcListSelect->removeTab(0);
    if (FContext.Catalogue)
        for (const TMapListRow& m : FContext.Catalogue->MapList()) {
            const int t = tbcListSelect->addTab(m.MapName);
            // The tab data holds the map's group name, which tbcListSelectChange passes to the
            // range proxy as its key.
            tbcListSelect->setTabData(t, m.GroupMapName);
        }
    // The "ALL" tab is always added last, so there are always map count plus one tabs, and
    // OnAllTab only has to check the last index.
    tbcListSelect->addTab(kAllTab);
    // With no current tab recorded, the next change is taken as a real switch and is not reverted
    // by the bulk-operation check.
    FCurrentTab = -1;
}

bool Tfrmselectmodbusregisters::OnAllTab() const
{
    // A current index of -1 (no tab selected) is never the "ALL" tab.
    return tbcListSelect->currentIndex() >= 0 &&
           tbcListSelect->currentIndex() == tbcListSelect->count() - 1;
}

void Tfrmselectmodbusregisters::tbcListSelectChange(int index)
{
    // The tab stays while a bulk operation has the grid's controls disabled.
    if (FBulkRunning && FCurrentTab >= 0 && index != FCurrentTab) {
        const QSignalBlocker block(tbcListSelect);
        // Signals are blocked so that putting the old tab back does not run this handler again.
        tbcListSelect->setCurrentIndex(FCurrentTab);
        return;
    }
    // Switching to a different tab turns auto polling off; reselecting the same index keeps it
    // running.
    if (index != FCurrentTab && actAutoPolling->isChecked())
        SetAutoPolling(false);
    FCurrentTab = index;
    THourGlass hourGlass;
    auto* range = static_cast<TMapRangeProxy*>(FRange);
    // Every tab except the last is a single map: the grid is ungrouped and filtered to that map's
    // range.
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
        // All groups are collapsed first so that only one group ends up open, and only expanded
        // groups are counted by UpdateRegisterCount and chosen by ChooseMaps.
        dbgSelectMainTree->collapseAll();
        const QModelIndex current = dbgSelectMainTree->currentIndex();
        // A current index with a valid parent is a register inside a group, so its group row is
        // reopened; otherwise the first group is opened.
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
    // Column 0 of the grid row is mapped back through the grouping layer and then through FRange;
    // an index with no source row gives nullopt.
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

QModelIndex Tfrmselectmodbusregisters::GridCell(int regIndex, int column) const
{
    // The model row is taken to be regIndex; the result is invalid when the register is filtered
    // out of the current range.
    return GridKit().FromSource(FRange->mapFromSource(FModel->index(regIndex, column)));
}

void Tfrmselectmodbusregisters::FocusRegIndex(int regIndex)
{
    // Nothing changes when the register is not shown in the current grid.
    const QModelIndex grid = GridCell(regIndex, colVarName);
    if (grid.isValid())
        GridKit().ActiveGrid()->setCurrentIndex(grid);
}

QStringList Tfrmselectmodbusregisters::ChooseMaps() const
{
    QStringList maps;
    // On the "ALL" tab there is one map for each expanded, non-empty group, and its name is read
    // from the group's first row.
    if (OnAllTab()) {
        TGroupingProxy* g = GridKit().GroupingProxy();
        for (int i = 0; i < g->rowCount(); ++i) {
            const QModelIndex group = g->index(i, 0);
            if (dbgSelectMainTree->isExpanded(group) && g->rowCount(group) > 0)
                maps << g->index(0, colMapName, group).data().toString();
        }
    } else if (FRange->rowCount() > 0) {
        const auto focused = FocusedRegIndex();
        // On a map tab the chosen map is the focused register's map, or the first shown row's map
        // when nothing is focused.
        const int row = focused ? *focused : FRange->index(0, colRegIndex).data().toInt();
        maps << FContext.Catalogue->ModbusRegisters().at(std::size_t(row)).MapName;
    }
    return maps;
}

void Tfrmselectmodbusregisters::UpdateRegisterCount()
{
    // The count sums the register sizes of the shown rows, not the row count: rows of sizes 1, 2
    // and 2 give "5 registers". Without a catalogue it shows 0.
    int sum = 0;
    const TdmMain* cat = FContext.Catalogue;
    if (cat) {
        if (OnAllTab()) {
            TGroupingProxy* g = GridKit().GroupingProxy();
            for (int i = 0; i < g->rowCount(); ++i) {
                const QModelIndex group = g->index(i, 0);
                // Rows inside collapsed groups are not counted.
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
    // Expanded groups are remembered by their group value rather than their position, so they can
    // be found again after the rows are rebuilt.
    if (GridKit().Grouped())
        for (int i = 0; i < g->rowCount(); ++i)
            if (dbgSelectMainTree->isExpanded(g->index(i, 0)))
                FSaveExpanded << g->GroupValue(i);
    const QModelIndex current = grid->currentIndex();
    // The focus is stored as a register index (zero or more) when the row has one. Otherwise it is
    // stored as the bitwise complement of the row, e.g. row 2 as -3, and as -1 when there is no
    // current index.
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
    // Groups are set before the focus, so that a saved group is open again and every other group
    // is closed.
    if (GridKit().Grouped())
        for (int i = 0; i < g->rowCount(); ++i)
            dbgSelectMainTree->setExpanded(g->index(i, 0),
                                           FSaveExpanded.contains(g->GroupValue(i)));
    if (FSaveFocusedIndex >= 0)
        FocusRegIndex(int(FSaveFocusedIndex));
    else if (FSaveFocusedIndex < -1 && GridKit().Grouped())
        grid->setCurrentIndex(g->index(int(~FSaveFocusedIndex), 0));
    // The scroll position is restored last because focusing a row can scroll the view away from
    // the saved top.
    if (FSaveTopRow >= 0)
        grid->verticalScrollBar()->setValue(FSaveTopRow);
    // The saved state is cleared so that it is applied only once per save.
    FSaveFocusedIndex = -1;
    FSaveTopRow = -1;
    FSaveExpanded.clear();
}
