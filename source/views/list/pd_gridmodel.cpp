/*
 * Implements the column-function table model. Each cell is answered by calling the column
 * definition's functions with the row number, and the row count comes from a function too, so the
 * model stores no rows. Editing goes through a column's SetValue and, when the value is taken,
 * repaints the row. The notification methods only turn the owner's news into Qt's reset, insert
 * and dataChanged signals. NewLogTableModel builds such a model over a log table and connects the
 * table's signals to those methods.
 */
#include "pd_gridmodel.h"

#include "pd_logtables.h"

#include <QSize>

TGridTableModel::TGridTableModel(std::function<int()> rowCount, std::vector<TGridColumnDef> columns,
                                 QObject* parent)
    : QAbstractTableModel(parent), FRowCount(std::move(rowCount)), FColumns(std::move(columns))
{
}

int TGridTableModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat: no index has children.
    return parent.isValid() ? 0 : FRowCount();
}

int TGridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TGridTableModel::data(const QModelIndex& index, int role) const
{
    // Also covers a row count that shrank before the views caught up; with rowCount() 5, row 7
    // gives an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TGridColumnDef& c = Column(index.column());
    switch (role) {
    // Display uses Text when it is set; otherwise it falls into the value case, so a column
    // without Text shows its Value.
    case Qt::DisplayRole:
        if (c.Text)
            return c.Text(index.row());
        [[fallthrough]];
    case Qt::EditRole:
    case FieldValueRole:
        return c.Value ? c.Value(index.row()) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.Alignment);
    default:
        // Every other role goes to Style, and a column without Style answers nothing.
        return c.Style ? c.Style(index.row(), role) : QVariant();
    }
}

bool TGridTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const TGridColumnDef& c = Column(index.column());
    // A missing or refusing SetValue leaves the model untouched and reports false to the view.
    if (!c.SetValue || !c.SetValue(index.row(), value))
        return false;
    RowChanged(index.row());
    return true;
}

Qt::ItemFlags TGridTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Whether a cell is editable depends only on whether its column has a SetValue, never on the
    // row.
    if (index.isValid() && Column(index.column()).SetValue)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TGridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < int(FColumns.size())) {
        if (role == Qt::DisplayRole)
            return Column(section).Caption;
        if (role == FieldNameRole)
            return Column(section).FieldName;
        // The header height is fixed at 22; the width is the column's starting width.
        if (role == Qt::SizeHintRole)
            return QSize(Column(section).Width, 22);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

int TGridTableModel::ColumnOf(const QString& fieldName) const
{
    for (int i = 0; i < int(FColumns.size()); ++i)
        if (FColumns[std::size_t(i)].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TGridTableModel::SetCaption(int column, const QString& caption)
{
    // at() throws for a column out of range rather than writing past the end.
    FColumns.at(std::size_t(column)).Caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TGridTableModel::Reload()
{
    // The data lives behind the functions, so an empty reset pair is enough to make every view
    // read it all again.
    beginResetModel();
    endResetModel();
}

void TGridTableModel::RowChanged(int row)
{
    // Rows out of range are ignored; a valid row is marked changed from column 0 to the last
    // column.
    if (row >= 0 && row < rowCount() && !FColumns.empty())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TGridTableModel::AllRowsChanged()
{
    if (rowCount() > 0 && !FColumns.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TGridTableModel::RowsAppended(int first, int last)
{
    // The begin/end pair only announces rows first..last under the root; the cells themselves are
    // read through the column functions.
    beginInsertRows({}, first, last);
    endInsertRows();
}

TGridTableModel* NewLogTableModel(const TLogTable& table, QObject* parent)
{
    // QPointer lets the column functions answer empty values once the table is destroyed, instead
    // of reaching into it.
    const QPointer<const TLogTable> t(&table);
    std::vector<TGridColumnDef> columns;
    for (int f = 0; f < int(table.Fields().size()); ++f) {
        const TLogField& field = table.Fields()[std::size_t(f)];
        TGridColumnDef c;
        c.FieldName = field.Name;
        c.Caption = field.Name;
        // f is captured by value, so each column keeps its own field number.
        c.Value = [t, f](int row) { return t ? t->Value(row, f) : QVariant(); };
        c.Text = [t, f](int row) { return t ? t->DisplayText(row, f) : QString(); };
        // Every field type except strings and date-times is aligned right.
        if (field.Type != TLogFieldType::String && field.Type != TLogFieldType::DateTime)
            c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        columns.push_back(std::move(c));
    }
    auto* model =
        new TGridTableModel([t] { return t ? t->RecordCount() : 0; }, std::move(columns), parent);
    QObject::connect(&table, &TLogTable::ContentReset, model, &TGridTableModel::Reload);
    QObject::connect(&table, &TLogTable::RowsAppended, model, &TGridTableModel::RowsAppended);
    QObject::connect(&table, &TLogTable::ValueChanged, model,
                     [model](int row, int) { model->RowChanged(row); });
    // A field change repaints that column's header and every cell in it.
    QObject::connect(&table, &TLogTable::FieldChanged, model, [model](int field) {
        emit model->headerDataChanged(Qt::Horizontal, field, field);
        emit model->dataChanged(model->index(0, field), model->index(model->rowCount() - 1, field));
    });
    return model;
}
