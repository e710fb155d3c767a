// The typical K-factors dialog: its table, the row it hands over and the keys of its list.
#include "dlg_TypicalKFactors.h"

#include "ModalScript.h"
#include "Screenshot.h"
#include "pd_typicalkfactors.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}
// Only a press is sent; the list moves its current item on it, as the checks after each press
// show.
void press(QWidget* w, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    settle();
}
} // namespace

TEST(TypicalKFactorsDialog, ShowsTheTableAndHandsOverTheChosenRow)
{
    QWidget owner;
    TdlgTypicalKFactors dlg(&owner);
    OnNextModal([&](QDialog&) {
        settle();
        QTreeWidget* list = dlg.tlstKFactors;
        ASSERT_EQ(list->topLevelItemCount(), 11);
        EXPECT_EQ(list->headerItem()->text(3), u"pulses/m\u00B3"_s);
        EXPECT_EQ(list->columnWidth(0), 100);
        EXPECT_EQ(list->columnWidth(5), 80);
        // Each entry of TypicalKFactorRows is one ';'-separated line whose six fields fill the six
        // columns in order.
        const QStringList rows = TypicalKFactorRows();
        for (int r = 0; r < 11; ++r)
            for (int c = 0; c < 6; ++c)
                EXPECT_EQ(list->topLevelItem(r)->text(c), rows[r].split(u';')[c]) << r << c;
        EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
        // The list's keys: down twice, End, up once: the 6-inch meter.
        press(list, Qt::Key_Down);
        press(list, Qt::Key_Down);
        EXPECT_EQ(list->currentItem(), list->topLevelItem(2));
        press(list, Qt::Key_End);
        press(list, Qt::Key_Up);
        EXPECT_EQ(list->currentItem()->text(0), u"6\""_s);
        dlg.dbtnDialog->button(QDialogButtonBox::Ok)->click();
    });
    // OK hands over row 9, whose factor is 7 for units 1 and 1849.2044, with 4 decimals, for units
    // 3.
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.SelectedRow(), TypicalKFactorRow(9));
    EXPECT_DOUBLE_EQ(dlg.FactorForUnits(1), 7);
    EXPECT_DOUBLE_EQ(dlg.FactorForUnits(3), 1849.2044);
    EXPECT_EQ(dlg.DecimalsForUnits(3), 4);

    // A double click hands over its row; showing again starts at row 0.
    OnNextModal([&](QDialog&) {
        settle();
        QTreeWidget* list = dlg.tlstKFactors;
        EXPECT_EQ(list->currentItem(), list->topLevelItem(0));
        // Emitting the signal stands for the double click, which accepts the dialog with row 0:
        // 924000 with 2 decimals for units 2, and 22000 with none for units 0.
        emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_DOUBLE_EQ(dlg.FactorForUnits(2), 924000);
    EXPECT_EQ(dlg.DecimalsForUnits(2), 2);
    EXPECT_DOUBLE_EQ(dlg.FactorForUnits(0), 22000);
    EXPECT_EQ(dlg.DecimalsForUnits(0), 0);

    // Cancel: the caller changes nothing (the stored row is the earlier one).
    OnNextModal([&](QDialog&) {
        settle();
        // The row moved to before Cancel is not handed over, and Execute returns false.
        press(dlg.tlstKFactors, Qt::Key_Down);
        dlg.dbtnDialog->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_FALSE(dlg.Execute());
}

TEST(TypicalKFactorsDialog, Screenshot)
{
    SKIP_UNLESS_SCREENSHOTS();
    QWidget owner;
    TdlgTypicalKFactors dlg(&owner);
    OnNextModal([&](QDialog&) {
        settle();
        EXPECT_TRUE(SaveScreenshot(dlg, u"dlgTypicalKFactors"_s));
        dlg.reject();
    });
    dlg.Execute();
}
