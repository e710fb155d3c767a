/*
 * A group box of radio buttons in which each button's id is its item position, so the group's
 * checked id is the item index. Only idClicked is forwarded as Clicked, so a user's click reports
 * a change and SetItemIndex does not.
 */
#include "RadioGroup.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent,
                         Qt::Orientation orientation)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this))
{
    QBoxLayout* layout =
        orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    setLayout(layout);
    layout->setSpacing(orientation == Qt::Vertical ? 4 : 18);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        // With the id equal to the position, checkedId gives the index, and -1 when nothing is
        // checked.
        FGroup->addButton(b, i);
        layout->addWidget(b);
    }
    if (orientation == Qt::Horizontal)
        layout->addStretch();
    connect(FGroup, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

int TRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* b = FGroup->button(index)) {
        b->setChecked(true);
        return;
    }
    // An exclusive group cannot uncheck its last button directly.
    FGroup->setExclusive(false);
    for (QAbstractButton* b : FGroup->buttons())
        b->setChecked(false);
    FGroup->setExclusive(true);
}
