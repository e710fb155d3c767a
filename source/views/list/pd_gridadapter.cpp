/*
 * Reads a QTableView or QTreeView through its model and header into a snapshot, then turns that
 * into the export grid the Excel writer takes, or hands the snapshot to the CSV writer. Only
 * sections that are not hidden are taken, in the header's visual order. Each snapshot row holds
 * one value and one display text per such column. In a tree, each top-level row with children
 * becomes a group row followed by its direct children as records; deeper rows are not read.
 * GridToExportGrid walks the model a second time to fetch cell colours, so it must visit rows in
 * exactly the order SnapshotOfGrid stored them, consuming snapshot rows with a running index.
 */
#include "pd_gridadapter.h"

#include "pd_gridmodel.h"

#include <QFont>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace {

// Only these two view kinds have a horizontal header here. Any other view, or null, gives null,
// which SnapshotOfGrid turns into an empty snapshot.
QHeaderView* HeaderOf(const QAbstractItemView* grid)
{
    if (auto* table = qobject_cast<const QTableView*>(grid))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<const QTreeView*>(grid))
        return tree->header();
    return nullptr;
}

// Collects row `row` under parent column by column, in the snapshot's column order, so Values and
// Texts are indexed like the columns. Each value comes from FieldValueRole, or from EditRole when
// the model gives nothing for it. The row counts as bold when any of its cells has a bold font.
TGridSnapshotRow RecordRow(const QAbstractItemModel& model, const QModelIndex& parent, int row,
                           const std::vector<TGridSnapshotColumn>& columns)
{
    TGridSnapshotRow r;
    for (const TGridSnapshotColumn& c : columns) {
        const QModelIndex cell = model.index(row, c.ModelColumn, parent);
        QVariant value = cell.data(TGridTableModel::FieldValueRole);
        if (!value.isValid())
            value = cell.data(Qt::EditRole);
        r.Values.push_back(value);
        r.Texts << cell.data(Qt::DisplayRole).toString();
        const QVariant font = cell.data(Qt::FontRole);
        if (font.canConvert<QFont>() && font.value<QFont>().bold())
            r.Bold = true;
    }
    return r;
}

TGridFieldType FieldTypeOf(const TGridSnapshot& grid, int k)
{
    for (const TGridSnapshotRow& row : grid.Rows) {
        if (row.IsGroup || k >= int(row.Values.size()) || row.Values[std::size_t(k)].isNull())
            continue;
        switch (row.Values[std::size_t(k)].typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return gftInteger;
        case QMetaType::Double:
        case QMetaType::Float:
            return gftFloat;
        case QMetaType::Bool:
            return gftBoolean;
        case QMetaType::QDateTime:
            return gftDateTime;
        default:
            return gftString;
        }
    }
    return gftString;
}

} // namespace

TGridSnapshot SnapshotOfGrid(const QAbstractItemView* grid)
{
    TGridSnapshot s;
    const QHeaderView* header = HeaderOf(grid);
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!header || !model)
        return s;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        TGridSnapshotColumn c;
        c.ModelColumn = logical;
        c.Caption = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        c.FieldName =
            model->headerData(logical, Qt::Horizontal, TGridTableModel::FieldNameRole).toString();
        if (c.FieldName.isEmpty())
            c.FieldName = c.Caption;
        c.Width = header->sectionSize(logical);
        // Alignment is read from the first row. In a tree whose first row is a group, it is read
        // from that group's first child, so it comes from a record rather than a group row.
        if (model->rowCount() > 0) {
            QModelIndex first = model->index(0, logical);
            if (model->hasChildren(model->index(0, 0)) && qobject_cast<const QTreeView*>(grid))
                first = model->index(0, logical, model->index(0, 0));
            const QVariant a = first.data(Qt::TextAlignmentRole);
            if (a.isValid())
                c.Alignment = a.toInt();
        }
        s.Columns.push_back(c);
    }
    const bool tree = qobject_cast<const QTreeView*>(grid) != nullptr;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex first = model->index(row, 0);
        if (tree && model->hasChildren(first)) {
            s.Grouped = true;
            TGridSnapshotRow group;
            group.IsGroup = true;
            // The group's text stands in whichever column shows it.
            for (int c = 0; c < model->columnCount() && group.Text.isEmpty(); ++c)
                group.Text = model->index(row, c).data(Qt::DisplayRole).toString();
            s.Rows.push_back(group);
            for (int child = 0; child < model->rowCount(first); ++child)
                s.Rows.push_back(RecordRow(*model, first, child, s.Columns));
        } else {
            s.Rows.push_back(RecordRow(*model, {}, row, s.Columns));
        }
    }
    return s;
}

TGridExportGrid GridToExportGrid(const QAbstractItemView* grid)
{
    const TGridSnapshot s = SnapshotOfGrid(grid);
    TGridExportGrid g;
    g.Font = grid->font();
    g.HeaderFont = HeaderOf(grid)->font();
    g.BandFont = g.HeaderFont;
    // At most one grouping level is read, so records get Level 1 in a grouped grid and Level 0
    // otherwise, while group nodes sit at Level 0.
    g.GroupLevelCount = s.Grouped ? 1 : 0;
    for (int k = 0; k < int(s.Columns.size()); ++k) {
        const TGridSnapshotColumn& sc = s.Columns[std::size_t(k)];
        TGridExportColumn c;
        c.Caption = sc.Caption;
        c.FieldName = sc.FieldName;
        c.Width = sc.Width;
        // Only the horizontal bits are kept; for example, AlignRight|AlignVCenter becomes
        // AlignRight.
        c.Alignment = Qt::Alignment(sc.Alignment) & Qt::AlignHorizontal_Mask;
        c.Font = g.Font;
        c.FieldType = FieldTypeOf(s, k);
        g.Columns.push_back(c);
    }
    const QAbstractItemModel* model = grid->model();
    // The next snapshot row to use. Both the group branch and addRecord advance it, matching the
    // order of SnapshotOfGrid's walk.
    std::size_t rowIndex = 0;
    // Colours come from the model; walk it alongside the snapshot.
    auto cellColor = [&](const QModelIndex& parent, int row, int k) {
        const QVariant b = model->index(row, s.Columns[std::size_t(k)].ModelColumn, parent)
                               .data(Qt::BackgroundRole);
        // A cell without a brush gives an invalid colour, which the writer treats as the grid's
        // colour.
        return b.canConvert<QBrush>() ? b.value<QBrush>().color() : QColor();
    };
    auto addRecord = [&](const QModelIndex& parent, int row) {
        const TGridSnapshotRow& r = s.Rows[rowIndex++];
        TGridExportNode n;
        n.Level = g.GroupLevelCount;
        for (int k = 0; k < int(s.Columns.size()); ++k) {
            TGridExportCell cell;
            // A field never filled stays an empty cell, not a 0.
            const QVariant& v = r.Values[std::size_t(k)];
            cell.Value = v.isNull() ? QVariant(QString()) : v;
            cell.DisplayText = r.Texts.value(k);
            cell.Color = cellColor(parent, row, k);
            n.Cells.push_back(cell);
        }
        g.Nodes.push_back(std::move(n));
    };
    const bool tree = qobject_cast<const QTreeView*>(grid) != nullptr;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex first = model->index(row, 0);
        if (tree && model->hasChildren(first)) {
            TGridExportNode n;
            n.Level = 0;
            n.HasChildren = true;
            n.Text = s.Rows[rowIndex++].Text;
            g.Nodes.push_back(std::move(n));
            for (int child = 0; child < model->rowCount(first); ++child)
                addRecord(first, child);
        } else {
            addRecord({}, row);
        }
    }
    return g;
}

void ExportGridToExcelFile(const QAbstractItemView* grid, const QString& fileName)
{
    // All 16 column colours are invalid, so none asks for a palette entry. Every node is written,
    // and no lines go above the table.
    TGridExportColumnColors colors;
    colors.fill(QColor());
    ExportGridToExcel(GridToExportGrid(grid), fileName, true, {}, colors);
}

void ExportGridToTextFile(const QAbstractItemView* grid, const QString& fileName,
                          const TCsvLayout& layout)
{
    // The text export uses the snapshot alone, so it carries no colours or fonts.
    GridSnapshotToCsv(SnapshotOfGrid(grid), layout).SaveToFile(fileName);
}
