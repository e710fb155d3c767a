/*
 * Builds one grid's widget stack and wires its two model chains: the filter proxy feeds the table
 * and also feeds the grouping proxy, which feeds the tree. SetGroupColumn picks which of the two
 * views is visible from the grouping proxy's column. It copies the table header's hidden sections
 * and widths to the tree and emits FormChanged when the form flips. After every reset of the
 * grouping proxy, group rows are spanned again and the tree is expanded. Index mapping runs back
 * through the same chain: grouping first, then filter.
 */
#include "pd_gridkit.h"

#include "Guarded.h"
#include "pd_fieldchooser.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

TGridKit::TGridKit(QTableView* table, QTreeView* tree, QObject* parent)
    : QObject(parent), FTable(table), FTree(tree), FFilter(new TGridFilterProxy(this)),
      FGrouping(new TGroupingProxy(this))
{
    FFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Grouping sits on the filter's output, so the tree only ever sees rows the filter kept.
    FGrouping->setSourceModel(FFilter);
    table->setModel(FFilter);
    tree->setModel(FGrouping);
    tree->setUniformRowHeights(false);
    tree->setAllColumnsShowFocus(true);

    // The panel takes the table's current parent; adding the table to the panel's layout below
    // moves the table into the panel.
    FPanel = new QWidget(table->parentWidget());
    FPanel->setObjectName(QStringLiteral("pnlGrid"));
    auto* layout = new QVBoxLayout(FPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FGroupPanel = new QWidget(FPanel);
    FGroupPanel->setObjectName(QStringLiteral("pnlGroupBy"));
    auto* groupRow = new QHBoxLayout(FGroupPanel);
    groupRow->setContentsMargins(6, 3, 6, 3);
    groupRow->addWidget(new QLabel(QStringLiteral("Group by:"), FGroupPanel));
    FGroupChoice = new QComboBox(FGroupPanel);
    FGroupChoice->setObjectName(QStringLiteral("cbxGroupBy"));
    groupRow->addWidget(FGroupChoice);
    groupRow->addStretch();
    FGroupPanel->hide();
    // Each combo item carries a source column as its data (-1 for "(none)"), and that value is
    // what SetGroupColumn receives.
    connectGuarded(FGroupChoice, &QComboBox::activated, this,
                   [this](int item) { SetGroupColumn(FGroupChoice->itemData(item).toInt()); });

    FFilterRow = new TGridFilterRow(table->horizontalHeader(), FFilter, FPanel);
    FFilterRow->hide();
    layout->addWidget(FGroupPanel);
    layout->addWidget(FFilterRow);
    layout->addWidget(table, 1);
    layout->addWidget(tree, 1);
    table->show();
    tree->hide();
    // The owner places the panel and shows it; a view without a list never sees it.
    FPanel->hide();

    // A model reset clears a tree view's spans and expanded rows, so both are set again after each
    // reset.
    connect(FGrouping, &QAbstractItemModel::modelReset, this, [this] {
        SpanGroupRows();
        if (FTree)
            FTree->expandAll();
    });
}

TGridKit::~TGridKit()
{
    // The chooser is given the panel's window as parent, not this object, so the kit deletes it
    // itself; the QPointer is null if it is already gone.
    delete FChooser.data();
}

void TGridKit::SetSourceModel(QAbstractItemModel* model)
{
    FFilter->setSourceModel(model);
    // Puts the filter proxy back if another model was set on the table.
    if (FTable && FTable->model() != FFilter)
        FTable->setModel(FFilter);
    // The filter fields and the group choices both follow the new model's columns.
    FFilterRow->Rebuild();
    FillGroupChoices();
}

void TGridKit::SetFiltering(bool on)
{
    FFilter->SetActive(on);
    FFilterRow->setVisible(on);
}

void TGridKit::SetGroupPanelVisible(bool on)
{
    FillGroupChoices();
    FGroupPanel->setVisible(on);
}

bool TGridKit::GroupPanelVisible() const
{
    // isHidden rather than isVisible: the group panel counts as shown even while the whole grid
    // panel is still hidden.
    return !FGroupPanel->isHidden();
}

void TGridKit::SetGroupColumn(int column)
{
    // Comparing the form before and after lets FormChanged fire only on a switch between table and
    // tree.
    const bool wasTree = Grouped();
    FGrouping->SetGroupColumn(column);
    const bool tree = Grouped();
    if (FTree && FTable) {
        // The tree shows the same columns as the table; its first column also holds the
        // indentation of the rows under a group.
        QHeaderView* from = FTable->horizontalHeader();
        bool first = true;
        // Walks in visual order so that the leftmost visible column gets the extra indentation
        // width; table widths 80 and 120 with indentation 20 give tree widths 100 and 120.
        for (int visual = 0; visual < from->count(); ++visual) {
            const int c = from->logicalIndex(visual);
            FTree->header()->setSectionHidden(c, from->isSectionHidden(c));
            const int indent = first && !from->isSectionHidden(c) ? FTree->indentation() : 0;
            FTree->header()->resizeSection(c, from->sectionSize(c) + indent);
            if (!from->isSectionHidden(c))
                first = false;
        }
        FTree->setVisible(tree);
        FTable->setVisible(!tree);
        SpanGroupRows();
    }
    // A column with no matching item shows "(none)" at item 0.
    const int item = FGroupChoice->findData(column);
    FGroupChoice->setCurrentIndex(item >= 0 ? item : 0);
    if (wasTree != tree)
        emit FormChanged(tree);
}

QAbstractItemView* TGridKit::ActiveGrid() const
{
    if (Grouped())
        return FTree;
    return FTable;
}

QModelIndex TGridKit::ToSource(const QModelIndex& gridIndex) const
{
    if (!gridIndex.isValid())
        return {};
    QModelIndex filtered = gridIndex;
    // Only tree indexes need the grouping step; a group row maps to an invalid index there, which
    // makes the result invalid too.
    if (gridIndex.model() == FGrouping)
        filtered = FGrouping->mapToSource(gridIndex);
    return filtered.isValid() ? FFilter->mapToSource(filtered) : QModelIndex();
}

QModelIndex TGridKit::FromSource(const QModelIndex& sourceIndex) const
{
    const QModelIndex filtered = FFilter->mapFromSource(sourceIndex);
    // The result belongs to whichever view is active at the time of the call.
    return Grouped() ? FGrouping->mapFromSource(filtered) : filtered;
}

TFieldChooser* TGridKit::ShowFieldChooser()
{
    // The chooser works on the header of the view shown at this moment.
    QHeaderView* header = Grouped() ? FTree->header() : FTable->horizontalHeader();
    // A chooser that was never made, or whose parent is gone, is made again.
    if (!FChooser || FChooser->parent() == nullptr) {
        delete FChooser.data();
        FChooser = new TFieldChooser(header, FPanel ? FPanel->window() : nullptr);
    }
    FChooser->Refresh();
    FChooser->show();
    FChooser->raise();
    return FChooser;
}

void TGridKit::SpanGroupRows()
{
    if (!FTree)
        return;
    // A group row's text stands in the first column on screen; the tree spans it over the row
    // only when that is the model's first column.
    QHeaderView* header = FTree->header();
    int first = 0;
    // Finds the logical index of the leftmost visible column; it stays 0 if every column is
    // hidden.
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual))) {
            first = header->logicalIndex(visual);
            break;
        }
    FGrouping->SetGroupTextColumn(first);
    // Only top-level rows are visited; when the leftmost visible column is not logical 0, every
    // row's span is cleared and the group text stays in its own cell.
    for (int g = 0; g < FGrouping->rowCount(); ++g)
        FTree->setFirstColumnSpanned(g, {},
                                     first == 0 && FGrouping->IsGroup(FGrouping->index(g, 0)));
}

void TGridKit::FillGroupChoices()
{
    // The list is rebuilt from scratch on each call, and columns with an empty caption are not
    // offered.
    FGroupChoice->clear();
    FGroupChoice->addItem(QStringLiteral("(none)"), -1);
    QAbstractItemModel* model = FFilter->sourceModel();
    for (int c = 0; model && c < model->columnCount(); ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        if (!caption.isEmpty())
            FGroupChoice->addItem(caption, c);
    }
    // Keeps the current group column selected after the rebuild, or "(none)" if that column is no
    // longer offered.
    const int item = FGroupChoice->findData(GroupColumn());
    FGroupChoice->setCurrentIndex(item >= 0 ? item : 0);
}
