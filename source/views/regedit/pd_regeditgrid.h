#pragma once
// The register grid's parts: its columns over the catalogue's register rows (the one place the
// row's fields are mapped to columns), its cell editing, and the filter that keeps the rows of
// one map.
#include "pd_gridmodel.h"
#include "pd_regeditsession.h"

#include <QFont>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

// What the columns ask of the editor.
struct TRegGridHooks
{
    // Applies a typed text to a row; false when it was refused.
    std::function<bool(int regIndex, int column, const QString& typed)> Post;
    // The value cells' font.
    std::function<QFont()> ValueFont;
    std::function<bool()> ByteAddressing;
};

// The columns of RegEdit::TColumn, in that order.
std::vector<TGridColumnDef> RegisterGridColumns(const TdmMain* cat, TRegGridHooks hooks);

// The grid's cell editing: the open editor is kept in openEditor, the value columns can be
// locked while a poll fills them, a refused text reopens the editor with it, and group rows are
// drawn 50 pixels high.
class TRegEditDelegate : public QStyledItemDelegate
{
  public:
    TRegEditDelegate(QObject* parent, std::function<bool()> valueColumnsLocked,
                     QPointer<QWidget>& openEditor);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    std::function<bool()> FValueColumnsLocked;
    QPointer<QWidget>& FOpenEditor;
    mutable QString FRetry;
};

// Keeps the rows of one map (its group name), or all rows when the key is empty.
class TMapRangeProxy : public QSortFilterProxyModel
{
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetRange(const QString& key);

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

  private:
    QString FKey;
};
