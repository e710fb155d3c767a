#pragma once
// One grid of the kit, put together: a list model shown through the filter proxy in a table
// view, or, once a group column is chosen, through the grouping proxy in a tree view; the
// filter row above it, the group panel (where the group column is chosen) and the field chooser.
// The owner creates the two views, hands them over and places Panel() in its layout.
//
//   source model -> TGridFilterProxy -> table view
//                                    -> TGroupingProxy -> tree view ("(# Items)" group rows)
#include "pd_fieldchooser.h"
#include "pd_gridfilter.h"
#include "pd_groupproxy.h"

#include <QObject>
#include <QPointer>
#include <QTableView>
#include <QTreeView>

class QAbstractItemView;
class QComboBox;

class TGridKit : public QObject
{
    Q_OBJECT
  public:
    TGridKit(QTableView* table, QTreeView* tree, QObject* parent = nullptr);
    ~TGridKit() override;

    void SetSourceModel(QAbstractItemModel* model);
    QAbstractItemModel* SourceModel() const { return FFilter->sourceModel(); }
    TGridFilterProxy* FilterProxy() const { return FFilter; }
    TGroupingProxy* GroupingProxy() const { return FGrouping; }
    QTableView* Table() const { return FTable; }
    QTreeView* Tree() const { return FTree; }
    // The filter row, the group panel and both views, one above the other; hidden until the
    // owner places and shows it.
    QWidget* Panel() const { return FPanel; }
    TGridFilterRow* FilterRow() const { return FFilterRow; }
    QWidget* GroupPanel() const { return FGroupPanel; }

    // The filter row shown and the filter applied (its texts are kept while it is off).
    void SetFiltering(bool on);
    bool Filtering() const { return FFilter->Active(); }
    void SetGroupPanelVisible(bool on);
    bool GroupPanelVisible() const;
    // A source column to group by, or -1; grouping shows the tree form with every group open.
    void SetGroupColumn(int column);
    int GroupColumn() const { return FGrouping->GroupColumn(); }
    bool Grouped() const { return GroupColumn() >= 0; }
    QAbstractItemView* ActiveGrid() const;
    // A source index of the active grid's row (invalid for a group row), and back.
    QModelIndex ToSource(const QModelIndex& gridIndex) const;
    QModelIndex FromSource(const QModelIndex& sourceIndex) const;

    // Opens (or raises) the field chooser of the active grid.
    TFieldChooser* ShowFieldChooser();
    TFieldChooser* FieldChooser() const { return FChooser; }

  signals:
    // The tree form (true) or the table form came into use.
    void FormChanged(bool tree);

  private:
    void SpanGroupRows();
    void FillGroupChoices();

    QPointer<QTableView> FTable;
    QPointer<QTreeView> FTree;
    TGridFilterProxy* FFilter;
    TGroupingProxy* FGrouping;
    QPointer<QWidget> FPanel;
    TGridFilterRow* FFilterRow = nullptr;
    QWidget* FGroupPanel = nullptr;
    QComboBox* FGroupChoice = nullptr;
    QPointer<TFieldChooser> FChooser;
};
