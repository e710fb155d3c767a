/*
 * Builds the register grid's column definitions as closures that read the catalogue's
 * ModbusRegisters by grid row each time they are called, so the catalogue must outlive the columns
 * and no column caches a value. Edits go out through hooks.Post, keyed by the register's RegIndex
 * and the column number. The delegate edits cells with a frameless QLineEdit and records it in a
 * QPointer that the caller owns. When the model refuses a text, the delegate opens the editor
 * again with that text, carried in FRetry. The proxy keeps the rows whose colGroupMapName cell
 * equals a key.
 */
#include "pd_regeditgrid.h"

#include "pd_groupproxy.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTimer>

using namespace RegEdit;

namespace {

// Colours of the value cells; kChangedBack with white text marks a register whose changed flag is
// set.
const QColor kValueText(0x00, 0x00, 0xC0);
const QColor kValueBack(0xE6, 0xF0, 0xFF);
const QColor kChangedBack(0x80, 0x00, 0x00);
const QColor kHexBack(0xFF, 0xFF, 0xE1);
const QColor kListOrderBack(0xD4, 0xD0, 0xC8);

// The four columns that show or edit a register's data; the delegate opens no editor in them while
// they are locked.
bool IsValueColumn(int c)
{
    return c == colDataValue || c == colDataValueWrapper || c == colDataValueText ||
           c == colDataHex;
}

} // namespace

std::vector<TGridColumnDef> RegisterGridColumns(const TdmMain* cat, TRegGridHooks hooks)
{
    // The grid row number is used directly as the index into ModbusRegisters; at() throws
    // std::out_of_range for a row outside the list.
    auto row = [cat](int r) -> const TModbusRegisterRow& {
        return cat->ModbusRegisters().at(std::size_t(r));
    };
    // Fills only the name, caption and getter; every other member of the definition keeps its
    // default until set below.
    auto field = [](const char* name, const QString& caption, auto value) {
        TGridColumnDef c;
        c.FieldName = QString::fromLatin1(name);
        c.Caption = caption;
        c.Value = value;
        return c;
    };
    // ByteAddressing is asked on every call, so a change of addressing shows at the next repaint
    // without rebuilding the columns.
    auto number = [row, byteAddressed = hooks.ByteAddressing](int r) {
        return RowValue(row(r), byteAddressed());
    };
    // Each edited column gets its own setter: it hands the row's RegIndex (not the grid row), the
    // column and the typed value as a string to hooks.Post, and returns Post's answer.
    auto post = [row, post = hooks.Post](int column) {
        return [row, post, column](int r, const QVariant& typed) {
            return post(row(r).RegIndex, column, typed.toString());
        };
    };
    auto valueStyle = [cat, row, font = hooks.ValueFont](int r, int role) -> QVariant {
        // A row counts as changed only when r is below ChangedFlagCount and its register's flag is
        // set; any role other than these three gets an empty QVariant.
        const bool changed = r < cat->ChangedFlagCount() && cat->GetChangedFlag(row(r).RegIndex);
        switch (role) {
        case Qt::ForegroundRole:
            return changed ? QColor(Qt::white) : kValueText;
        case Qt::BackgroundRole:
            return changed ? kChangedBack : kValueBack;
        case Qt::FontRole:
            return font();
        }
        return {};
    };
    // Each definition is stored at its enum index, so the vector's order is TColumn's whatever
    // order the assignments below run in.
    std::vector<TGridColumnDef> cols(colCount);
    cols[colMapName] = field("MapName", QStringLiteral("Map Name"),
                             [row](int r) { return QVariant(row(r).MapName); });
    cols[colListOrder] =
        field("ListOrder", QString(), [row](int r) { return QVariant(row(r).ListOrder); });
    cols[colListOrder].Alignment = Qt::AlignCenter;
    cols[colListOrder].Width = 49;
    // The list-order column only paints its background; its text keeps the view's default colours.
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
    // The hex cell keeps the red of a changed register but otherwise uses kHexBack in place of
    // kValueBack; it takes the value foreground and no font.
    cols[colDataHex].Style = [valueStyle](int r, int role) -> QVariant {
        if (role == Qt::BackgroundRole) {
            const QVariant v = valueStyle(r, role);
            return v.value<QColor>() == kChangedBack ? v : QVariant(kHexBack);
        }
        return role == Qt::ForegroundRole ? valueStyle(r, role) : QVariant();
    };
    // Shows RowValue under the addressing in force when the cell is drawn.
    cols[colDataValue] = field("DataValue", QStringLiteral("Data Value"), number);
    cols[colDataValue].SetValue = post(colDataValue);
    cols[colDataValue].Style = valueStyle;
    cols[colDataValue].Alignment = Qt::AlignRight | Qt::AlignVCenter;
    cols[colDataType] = field("DataType", QStringLiteral("DataType"),
                              [row](int r) { return QVariant(row(r).DataType); });
    cols[colDataSize] = field("DataSize", QStringLiteral("DataSize"),
                              [row](int r) { return QVariant(row(r).DataSize); });
    cols[colIsDirty] = field("IsDirty", QStringLiteral("IsDirty"), [row](int r) {
        // A row whose IsDirty is empty yields an empty QVariant, so the cell shows nothing.
        return row(r).IsDirty ? QVariant(*row(r).IsDirty) : QVariant();
    });
    cols[colRegIndex] = field("RegIndex", QStringLiteral("RegIndex"),
                              [row](int r) { return QVariant(row(r).RegIndex); });
    cols[colGroupMapName] = field("GroupMapName", QStringLiteral("Map"),
                                  [row](int r) { return QVariant(row(r).GroupMapName); });
    // The visible value: the characters of an "ASCII (2 char)" row, the number of any other.
    cols[colDataValueWrapper] =
        field("DataValueText", QStringLiteral("Data Value"), [row, number](int r) {
            const TModbusRegisterRow& x = row(r);
            // The type is matched against the exact caption; a type string with any other wording
            // takes the numeric path.
            return x.DataTypeStr == QStringLiteral("ASCII (2 char)") ? QVariant(x.DataValueText)
                                                                     : number(r);
        });
    // The display string: RowValueText, rather than the QVariant the value getter returns.
    cols[colDataValueWrapper].Text = [row, byteAddressed = hooks.ByteAddressing](int r) {
        const TModbusRegisterRow& x = row(r);
        if (x.DataTypeStr == QStringLiteral("ASCII (2 char)"))
            return x.DataValueText;
        return RowValueText(x, byteAddressed());
    };
    cols[colDataValueWrapper].SetValue = post(colDataValueWrapper);
    cols[colDataValueWrapper].Style = valueStyle;
    cols[colDataValueWrapper].Alignment = Qt::AlignRight | Qt::AlignVCenter;
    cols[colDataValueWrapper].Width = 120;
    // Shares the FieldName "DataValueText" with colDataValueWrapper, so the two are told apart
    // only by index; this one always shows the stored text.
    cols[colDataValueText] = field("DataValueText", QStringLiteral("Data Value"),
                                   [row](int r) { return QVariant(row(r).DataValueText); });
    cols[colDataValueText].SetValue = post(colDataValueText);
    cols[colDataValueText].Style = valueStyle;

    return cols;
}

// FOpenEditor is a reference to the caller's QPointer, which must outlive the delegate.
TRegEditDelegate::TRegEditDelegate(QObject* parent, std::function<bool()> valueColumnsLocked,
                                   QPointer<QWidget>& openEditor)
    : QStyledItemDelegate(parent), FValueColumnsLocked(std::move(valueColumnsLocked)),
      FOpenEditor(openEditor)
{
}

QWidget* TRegEditDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const
{
    // Returning no editor keeps value cells read-only while locked; every other column still
    // edits.
    if (FValueColumnsLocked() && IsValueColumn(index.column()))
        return nullptr;
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    // The QPointer turns null by itself if the editor is deleted without destroyEditor.
    FOpenEditor = editor;
    return editor;
}

void TRegEditDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = static_cast<QLineEdit*>(editor);
    // FRetry is used once and then cleared, so only the reopened editor shows the refused text and
    // the next edit starts from the cell's display text.
    line->setText(FRetry.isEmpty() ? index.data(Qt::DisplayRole).toString() : FRetry);
    FRetry.clear();
}

void TRegEditDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const
{
    // A refused text keeps the cell unchanged; the editor then comes back with the text that was
    // typed, e.g. "abc" refused shows "abc" again.
    const QString typed = static_cast<QLineEdit*>(editor)->text();
    if (model->setData(index, typed, Qt::EditRole))
        return;
    // Refused: the editor opens again with what was typed.
    QPointer<QAbstractItemView> view =
        qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget());
    // A persistent index follows the row if rows move and turns invalid if it is removed.
    const QPersistentModelIndex again(index);
    FRetry = typed;
    // Deferred to the event loop so that the current editor is closed first; if the view or row is
    // gone, FRetry is cleared so it cannot leak into an unrelated edit.
    QTimer::singleShot(0, this, [view, again, this] {
        if (view && again.isValid())
            view->edit(again);
        else
            FRetry.clear();
    });
}

void TRegEditDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Cleared only when the recorded editor is the one going, so an editor opened since then stays
    // recorded.
    if (FOpenEditor == editor)
        FOpenEditor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

QSize TRegEditDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Only the height changes for group rows; the width still comes from the base delegate.
    if (index.data(TGroupingProxy::IsGroupRole).toBool())
        s.setHeight(50);
    return s;
}

void TMapRangeProxy::SetRange(const QString& key)
{
    // Makes the proxy run filterAcceptsRow again over every source row.
    FKey = key;
    invalidateFilter();
}

bool TMapRangeProxy::filterAcceptsRow(int row, const QModelIndex& parent) const
{
    // Compares the display text of the row's group-map column exactly, with case; an empty key
    // accepts every row.
    return FKey.isEmpty() ||
           sourceModel()->index(row, colGroupMapName, parent).data().toString() == FKey;
}
