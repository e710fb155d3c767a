/*
 * Keeps grid rows by per-column text filters and lays out one line edit per header section above
 * the grid. The proxy holds a map from column to text and an on/off switch, and each change
 * re-runs filterAcceptsRow through invalidateFilter. The filter row builds its fields from the
 * header's section count and writes every typed text into the proxy. It moves the fields whenever
 * the header resizes, moves or re-lays its sections, or the view scrolls sideways.
 */
#include "pd_gridfilter.h"

#include "Guarded.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>

TGridFilterProxy::TGridFilterProxy(QObject* parent) : QSortFilterProxyModel(parent) {}

void TGridFilterProxy::SetActive(bool active)
{
    // Returning early when nothing changes spares a full re-filter of every source row.
    if (FActive == active)
        return;
    FActive = active;
    invalidateFilter();
}

void TGridFilterProxy::SetColumnFilter(int column, const QString& text)
{
    // A column without an entry reads as an empty string, so clearing an unfiltered column, or
    // typing the same text again, does nothing.
    if (FFilters.value(column) == text)
        return;
    // Empty text removes the entry rather than storing it, so the map holds only columns that
    // narrow the rows.
    if (text.isEmpty())
        FFilters.remove(column);
    else
        FFilters.insert(column, text);
    invalidateFilter();
}

bool TGridFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!FActive)
        return true;
    // A row must match every filtered column: filters {0:"ab", 2:"x"} keep a row only if column
    // 0's text contains "ab" and column 2's contains "x", in any case. With an empty map the loop
    // does not run and the row is kept.
    for (auto it = FFilters.cbegin(); it != FFilters.cend(); ++it) {
        const QModelIndex cell = sourceModel()->index(sourceRow, it.key(), sourceParent);
        if (!cell.data(Qt::DisplayRole).toString().contains(it.value(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

TGridFilterRow::TGridFilterRow(QHeaderView* header, TGridFilterProxy* proxy, QWidget* parent)
    : QWidget(parent), FHeader(header), FProxy(proxy)
{
    setObjectName(QStringLiteral("GridFilterRow"));
    setFixedHeight(24);
    connect(header, &QHeaderView::sectionResized, this, [this] { Place(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { Place(); });
    connect(header, &QHeaderView::geometriesChanged, this, [this] { Place(); });
    // A new section count needs new fields, not just new positions.
    connect(header, &QHeaderView::sectionCountChanged, this, [this] { Rebuild(); });
    if (auto* view = qobject_cast<QAbstractItemView*>(header->parentWidget()))
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { Place(); });
    Rebuild();
}

QLineEdit* TGridFilterRow::Field(int column) const
{
    // A column out of range, or a field already destroyed, gives null.
    return column >= 0 && column < FFields.size() ? FFields[column].data() : nullptr;
}

void TGridFilterRow::Rebuild()
{
    // QPointer yields null for a field already destroyed, and deleting null does nothing.
    for (const QPointer<QLineEdit>& f : FFields)
        delete f.data();
    FFields.clear();
    if (!FHeader)
        return;
    for (int column = 0; column < FHeader->count(); ++column) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("GridFilter%1").arg(column));
        edit->setPlaceholderText(QStringLiteral("Filter"));
        edit->setClearButtonEnabled(true);
        if (FProxy)
            edit->setText(FProxy->ColumnFilter(column));
        connectGuarded(edit, &QLineEdit::textChanged, this, [this, column](const QString& text) {
            if (FProxy)
                FProxy->SetColumnFilter(column, text);
        });
        FFields.append(edit);
    }
    Place();
}

void TGridFilterRow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Place();
}

void TGridFilterRow::Place()
{
    if (!FHeader)
        return;
    // The fields line up with the header, which starts after the view's frame.
    const int offset =
        FHeader->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    for (int column = 0; column < FFields.size(); ++column) {
        QLineEdit* edit = FFields[column];
        if (!edit)
            continue;
        // Columns past the header's count, or hidden, hide their field.
        const bool hidden = column >= FHeader->count() || FHeader->isSectionHidden(column);
        edit->setVisible(!hidden);
        if (hidden)
            continue;
        // sectionViewportPosition already follows horizontal scrolling, so a column scrolled off
        // to the left gets a negative x.
        edit->setGeometry(offset + FHeader->sectionViewportPosition(column), 0,
                          FHeader->sectionSize(column), height());
    }
}
