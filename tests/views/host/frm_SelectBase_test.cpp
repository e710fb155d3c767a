/*
 * Tests the base select view on its own, with message boxes and sounds recorded by a scripted UI.
 * It drives the grid with synthetic key and mouse events and checks what opening an item does on
 * an empty and a filled list. It checks that the grid's popup menu opens on a right-click only
 * without Ctrl. It checks the status and port texts, and that finalization can run twice without a
 * main window.
 */
#include "Exceptions.h"
#include "ScriptedUi.h"
#include "frm_SelectBase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
// Sends one mouse event straight to the widget at its local point (5, 5), with the matching global
// point; the same button is given as the event's button and as the only held button.
void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    QMouseEvent e(type, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), button, button, mods);
    QApplication::sendEvent(w, &e);
}
} // namespace

TEST(ViewBase, OpeningAnItemOfAnEmptyListBeepsAndSaysSo)
{
    TScopedScriptedUi ui;
    TfrmSelectBase view;
    EXPECT_EQ(view.windowTitle(), "<Select Base Class>");
    QStandardItemModel model;
    view.SetListModel(&model);
    view.dbgSelectMain->show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view.dbgSelectMain, &enter);
    mouse(view.dbgSelectMain->viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, {});
    // While the model is empty, the Return key and the double-click each produce one box, so
    // exactly two are expected.
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes[0].request.text, "No data records.");
    EXPECT_EQ(ui->boxes[0].request.type, TMsgDlgType::mtError);
    EXPECT_EQ(ui->systemSounds.front(), TSystemSound::Default);
    EXPECT_THROW(view.OpenSelectedItem(), EAbort);

    // With one row in the model, the same Return key gets past the empty-list check and shows no
    // box.
    model.appendRow(new QStandardItem("Daily log"));
    ui->boxes.clear();
    QApplication::sendEvent(view.dbgSelectMain, &enter);
    EXPECT_TRUE(ui->boxes.empty());
}

TEST(ViewBase, TheGridsMenuPopsUpOnARightClickWithoutCtrl)
{
    TfrmSelectBase view;
    view.mnuSelectMainPopup->addAction("Print");
    view.show();
    view.dbgSelectMain->show();
    QWidget* grid = view.dbgSelectMain->viewport();
    // The release with Ctrl held must leave the menu hidden; only the plain right release below
    // pops it up.
    mouse(grid, QEvent::MouseButtonRelease, Qt::RightButton, Qt::ControlModifier);
    EXPECT_FALSE(view.mnuSelectMainPopup->isVisible());
    mouse(grid, QEvent::MouseButtonRelease, Qt::RightButton, {});
    EXPECT_TRUE(view.mnuSelectMainPopup->isVisible());
    // The popup is closed here so that it is not left open after the test.
    view.mnuSelectMainPopup->close();
}

TEST(ViewBase, TextsAndFinalizationWithoutAMainWindow)
{
    TfrmSelectBase view;
    view.SetStatusText("Reading logs");
    view.SetPortText("COM 1:9600,8,N,1");
    EXPECT_EQ(view.StatusText(), "Reading logs");
    EXPECT_EQ(view.PortText(), "COM 1:9600,8,N,1");
    view.ShowReadMe(); // no main window: nothing to forward to
    // The second call checks that finalizing an already finalized view is tolerated.
    view.FormDestroy();
    view.FormDestroy();
    EXPECT_TRUE(view.Finalized());
}
