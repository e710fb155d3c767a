/*
 * Drives the editor dialog base and the close-app confirm dialog through their modal loops.
 * AnswerNextModal and ClickInNextModal queue a step that runs while the next dialog is shown, and
 * Execute reports true or false by the way the dialog closed. TTwoFieldDialog puts two line edits
 * on pnlMain to check that Enter moves the focus and that the focused field turns cyan.
 * ExitDialogTest swaps the abort hook for a counter, then restores the hooks and frees the shared
 * confirm dialog after each test.
 */
#include "app/ui/ModalAnswer.h"
#include "ScriptedUi.h"
#include "dlg_CloseApp.h"
#include "dlg_editorbase.h"
#include "pd_linkhooks.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class TTwoFieldDialog : public TdlgEditorBase
{
  public:
    TTwoFieldDialog()
    {
        auto* layout = new QVBoxLayout(pnlMain);
        First = new QLineEdit(pnlMain);
        Second = new QLineEdit(pnlMain);
        layout->addWidget(First);
        layout->addWidget(Second);
    }
    QLineEdit* First;
    QLineEdit* Second;
};

void pressEnter(QWidget* w)
{
    // QApplication::sendEvent hands the key straight to w and returns once it is handled, so the
    // result can be checked on the next line.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST(EditorDialog, EnterMovesToTheNextFieldAndOnOkCloses)
{
    TTwoFieldDialog dialog;
    // With no title of its own set by the descendant, the dialog keeps the base form's title.
    EXPECT_EQ(dialog.windowTitle(), "<Dialog Base Class Form>");
    QStringList seen;
    AnswerNextModal([&](QWidget*) {
        dialog.First->setFocus();
        // Lets the focus change take effect before Enter is sent to the field.
        QApplication::processEvents();
        pressEnter(dialog.First);
        // Read while the dialog is still running: "open" shows that Enter on a field did not end
        // the dialog.
        seen << (dialog.isVisible() ? "open" : "closed")
             << (QApplication::focusWidget() == dialog.Second ? "second" : "elsewhere");
        seen << (dialog.Second->palette().color(QPalette::Base) == QColor(Qt::cyan) ? "highlighted"
                                                                                    : "plain");
        dialog.btnOk->setFocus();
        // Enter on the OK button ends the dialog, so Execute must return true.
        pressEnter(dialog.btnOk);
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(seen, (QStringList{"open", "second", "highlighted"}));
}

TEST(EditorDialog, TheCloseBoxIsCancelAndEnterMayBeLeftToTheDialog)
{
    TTwoFieldDialog dialog;
    // Closing through the window's close box ends Execute with false.
    AnswerNextModal([&](QWidget* w) { w->close(); });
    EXPECT_FALSE(dialog.Execute());

    // A descendant that turns the rule off gets the dialog's own Enter: the default button.
    dialog.EnterMovesFocus = false;
    AnswerNextModal([&](QWidget*) {
        dialog.First->setFocus();
        pressEnter(dialog.First);
    });
    EXPECT_TRUE(dialog.Execute());
}

class ExitDialogTest : public ::testing::Test
{
  protected:
    TScopedScriptedUi ui;
    int aborts = 0;
    void SetUp() override
    {
        // Each abort request bumps the counter, so the test can tell how many times Yes asked for
        // one.
        LinkHooks().ImmediateAbortAccess = [this] { ++aborts; };
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is cleared before the fixture is destroyed.
        LinkHooks() = TLinkHooks{};
        // dlgCloseApp hands out one shared instance; freeing it gives the next test a fresh
        // dialog.
        FreeCloseAppDialog();
    }
};

TEST_F(ExitDialogTest, YesAbortsTheQueueNoAndTheCloseBoxLeaveItAlone)
{
    TdlgCloseApp& dialog = dlgCloseApp();
    EXPECT_EQ(&dialog, &dlgCloseApp()) << "one instance";
    EXPECT_EQ(dialog.windowTitle(), " Confirm");
    EXPECT_TRUE(dialog.btnYes->isDefault());

    ClickInNextModal<QPushButton>("btnNo");
    EXPECT_FALSE(dialog.Execute());
    AnswerNextModal([](QWidget* w) { w->close(); });
    EXPECT_FALSE(dialog.Execute());
    // Neither No nor the close box may abort the queue.
    EXPECT_EQ(aborts, 0);

    ClickInNextModal<QPushButton>("btnYes");
    EXPECT_TRUE(dialog.Execute());
    // Yes ends the dialog with true and asks for an abort exactly once.
    EXPECT_EQ(aborts, 1);
}
