/*
 * Keeps a list of tickable items in step with which header sections are hidden, one item per
 * section in visual order. Each item stores its section's logical index under Qt::UserRole, so a
 * tick still maps to the right section after columns are moved. FRefreshing marks that one handler
 * is already changing the list or the header, so the signals raised by its own changes are ignored
 * instead of bouncing back. The QPointer check makes every handler do nothing once the header is
 * gone.
 */
#include "pd_fieldchooser.h"

#include "Guarded.h"

#include <QHeaderView>
#include <QListWidget>
#include <QVBoxLayout>

TFieldChooser::TFieldChooser(QHeaderView* header, QWidget* parent)
    : QDialog(parent, Qt::Tool), FHeader(header), FList(new QListWidget(this))
{
    setObjectName(QStringLiteral("FieldChooser"));
    setWindowTitle(QStringLiteral("Customize"));
    FList->setObjectName(QStringLiteral("lstFields"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(FList);
    resize(220, 300);
    // A tick the user changes hides or shows that item's section. The flag keeps header signals
    // raised meanwhile from reworking the list.
    connectGuarded(FList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (FRefreshing || !FHeader)
            return;
        FRefreshing = true;
        FHeader->setSectionHidden(item->data(Qt::UserRole).toInt(),
                                  item->checkState() != Qt::Checked);
        FRefreshing = false;
    });
    // A changed section count rebuilds the whole list, because the existing items would no longer
    // match the sections.
    connect(header, &QHeaderView::sectionCountChanged, this, [this] { Refresh(); });
    // A column hidden elsewhere (a reset of the grid) shows here too.
    connect(header, &QHeaderView::sectionResized, this, [this] {
        if (FRefreshing || !FHeader)
            return;
        FRefreshing = true;
        // Only the ticks are reset here; the items and their order stay as they are.
        for (int i = 0; i < FList->count(); ++i) {
            QListWidgetItem* item = FList->item(i);
            item->setCheckState(FHeader->isSectionHidden(item->data(Qt::UserRole).toInt())
                                    ? Qt::Unchecked
                                    : Qt::Checked);
        }
        FRefreshing = false;
    });
    Refresh();
}

void TFieldChooser::Refresh()
{
    if (!FHeader || FRefreshing)
        return;
    FRefreshing = true;
    // The new items' check states are set while the flag is up, so the itemChanged signals they
    // raise do not write back to the header.
    FList->clear();
    QAbstractItemModel* model = FHeader->model();
    for (int visual = 0; model && visual < FHeader->count(); ++visual) {
        const int logical = FHeader->logicalIndex(visual);
        const QString caption = model->headerData(logical, Qt::Horizontal).toString();
        // An empty caption is shown as the logical index in parentheses, e.g. (3).
        auto* item = new QListWidgetItem(
            caption.isEmpty() ? QStringLiteral("(%1)").arg(logical) : caption, FList);
        item->setData(Qt::UserRole, logical);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(FHeader->isSectionHidden(logical) ? Qt::Unchecked : Qt::Checked);
    }
    FRefreshing = false;
}
