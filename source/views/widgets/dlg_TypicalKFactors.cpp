/*
 * Shows a modal table of typical K-factors, rebuilt each time it is shown from TypicalKFactorRows.
 * Each row is a semicolon-separated string, split into six cells and kept whole in column 0's
 * UserRole. OK or a double-click stores the current row's string in FSelectedRow, and
 * FactorForUnits and DecimalsForUnits hand that string and the unit index to the free functions of
 * the same names. FSelectedRow persists across showings, so a Cancel leaves the earlier choice in
 * place.
 */
#include "dlg_TypicalKFactors.h"

#include "Guarded.h"
#include "UiService.h"
#include "pd_formutils.h"
#include "pd_typicalkfactors.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TdlgTypicalKFactors::TdlgTypicalKFactors(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgTypicalKFactors"));
    setWindowTitle(QStringLiteral("Nominal Turbine K-Factors"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    tlstKFactors = new QTreeWidget(this);
    tlstKFactors->setObjectName(QStringLiteral("tlstKFactors"));
    tlstKFactors->setColumnCount(6);
    tlstKFactors->setHeaderLabels({QStringLiteral("Flow Meter Size"), QStringLiteral("pulses/gal"),
                                   QStringLiteral("pulses/bbl"), QStringLiteral("pulses/m\u00B3"),
                                   QStringLiteral("pulses/cf"), QStringLiteral("pulses/L")});
    tlstKFactors->setRootIsDecorated(false);
    tlstKFactors->setItemsExpandable(false);
    tlstKFactors->setUniformRowHeights(true);
    tlstKFactors->setAllColumnsShowFocus(true);
    tlstKFactors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlstKFactors->setSelectionMode(QAbstractItemView::SingleSelection);
    tlstKFactors->header()->setSectionsMovable(false);
    tlstKFactors->header()->setStretchLastSection(false);
    tlstKFactors->setColumnWidth(0, 100);
    for (int c = 1; c < 6; ++c) {
        tlstKFactors->setColumnWidth(c, 80);
        tlstKFactors->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    layout->addWidget(tlstKFactors);

    dbtnDialog = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    dbtnDialog->setObjectName(QStringLiteral("dbtnDialog"));
    layout->addWidget(dbtnDialog);

    // The row is stored before done(), so it is set by the time Execute returns true.
    connectGuarded(dbtnDialog, &QDialogButtonBox::accepted, this, [this] {
        dbtnDialogClickOk();
        done(mrOk);
    });
    connectGuarded(dbtnDialog, &QDialogButtonBox::rejected, this, [this] { done(mrCancel); });
    connectGuarded(tlstKFactors, &QTreeWidget::itemDoubleClicked, this,
                   [this] { tlstKFactorsDblClick(); });

    // Room for the six columns and the eleven rows without scrolling.
    const int rowHeight = tlstKFactors->fontMetrics().height() + 6;
    // Width is 100 plus 5 × 80 for the columns plus both frames and 4; height is the header plus
    // 11 rows of text height + 6.
    tlstKFactors->setMinimumSize(100 + 5 * 80 + 2 * tlstKFactors->frameWidth() + 4,
                                 tlstKFactors->header()->sizeHint().height() + 11 * rowHeight +
                                     2 * tlstKFactors->frameWidth() + 4);
}

void TdlgTypicalKFactors::FormShow()
{
    // Cleared first so repeated showings do not append the rows again.
    tlstKFactors->clear();
    for (const QString& row : TypicalKFactorRows()) {
        auto* item = new QTreeWidgetItem(tlstKFactors, row.split(u';'));
        for (int c = 1; c < 6; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // The whole string is kept so that a choice does not depend on re-joining the cells.
        item->setData(0, Qt::UserRole, row);
    }
    tlstKFactors->setCurrentItem(tlstKFactors->topLevelItem(0));
    tlstKFactors->setFocus();
}

void TdlgTypicalKFactors::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    guarded([&] { FormShow(); });
}

void TdlgTypicalKFactors::storeSelectedRow()
{
    // With no current item, FSelectedRow keeps its earlier value.
    if (QTreeWidgetItem* item = tlstKFactors->currentItem())
        FSelectedRow = item->data(0, Qt::UserRole).toString();
}

void TdlgTypicalKFactors::tlstKFactorsDblClick()
{
    storeSelectedRow();
    // A double-click ends the dialog with OK, like the button.
    done(mrOk);
}

void TdlgTypicalKFactors::dbtnDialogClickOk()
{
    storeSelectedRow();
}

bool TdlgTypicalKFactors::Execute()
{
    CentreOnMainWindow(this);
    return exec() == mrOk;
}

double TdlgTypicalKFactors::FactorForUnits(int U) const
{
    // The :: prefix selects the free function, not this member.
    return ::FactorForUnits(FSelectedRow, U);
}

int TdlgTypicalKFactors::DecimalsForUnits(int U) const
{
    return ::DecimalsForUnits(FSelectedRow, U);
}
