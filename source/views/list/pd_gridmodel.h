#pragma once
// The grid kit's table model: a grid's columns described as functions of the row over any of
// the program's row tables (the middle tier's log tables, the register-map catalogue, ...). A
// column names its field, its caption, how a row's value and text are got, and, when it can be
// edited, how a typed value is put back. The owner tells the model when rows change
// (Reload/RowChanged), or binds it to a log table, which tells it itself.
#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class TLogTable;

struct TGridColumnDef
{
    QString FieldName;
    QString Caption;
    // The field's value (exports, sorting, the filter); a null QVariant is an empty field, a
    // float a single as the device holds it (the exports write its shortest decimal).
    std::function<QVariant(int row)> Value;
    // The text the grid shows; empty function: the value as text.
    std::function<QString(int row)> Text{};
    // Makes the column editable: takes the typed text and returns whether it was taken.
    std::function<bool(int row, const QVariant& typed)> SetValue{};
    // Further roles of a cell (background, foreground, font); an invalid QVariant for none.
    std::function<QVariant(int row, int role)> Style{};
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int Width = 90; // pixels the column starts with
};

class TGridTableModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    // Roles every grid of the kit answers: a header's field name, a cell's raw value.
    static constexpr int FieldNameRole = Qt::UserRole + 100;
    static constexpr int FieldValueRole = Qt::UserRole + 101;

    TGridTableModel(std::function<int()> rowCount, std::vector<TGridColumnDef> columns,
                    QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<TGridColumnDef>& Columns() const { return FColumns; }
    const TGridColumnDef& Column(int column) const { return FColumns.at(std::size_t(column)); }
    // -1 when no column has the field (names compare without regard to case).
    int ColumnOf(const QString& fieldName) const;
    void SetCaption(int column, const QString& caption);

    // Every row may have changed (a load, a download).
    void Reload();
    void RowChanged(int row);
    // Values of every row may have changed, not the rows themselves (a repaint).
    void AllRowsChanged();
    void RowsAppended(int first, int last);

  private:
    std::function<int()> FRowCount;
    std::vector<TGridColumnDef> FColumns;
};

// A grid model over a log table: one column per field, captioned with the field's name, shown
// by the field's display format; it follows the table's changes by itself.
TGridTableModel* NewLogTableModel(const TLogTable& table, QObject* parent = nullptr);
