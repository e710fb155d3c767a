// The communication-problem dialog, answered from inside its own modal loop.
#include "ModalScript.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "Wait.h"
#include "app_info.h"
#include "dlg_CommError.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>

namespace {

class CommErrorDialog : public TTempDirTest
{
  protected:
    void TearDown() override { FreeCommErrorDialog(); }
    TScopedScriptedUi ui;

    // Presses the dialog's shortcut for key (Alt+D, Alt+T) as the form's key preview would.
    static void press(QDialog& d, QKeyCombination key)
    {
        for (QShortcut* s : d.findChildren<QShortcut*>())
            if (s->key() == QKeySequence(key))
                emit s->activated();
    }
};

} // namespace

TEST_F(CommErrorDialog, EachButtonGivesItsResult)
{
    struct Case
    {
        const char* button; // null: the close box
        int result;
    } const cases[] = {
        {"btnRetry", mrRetry}, {"btnAbort", mrAbort}, {"btnQuit", mrNo}, {nullptr, mrCancel}};
    TdlgCommError* dialog = ::CommErrorDialog();
    EXPECT_EQ(dialog, ::CommErrorDialog()) << "one instance";
    EXPECT_EQ(dialog->windowTitle(), "Communication Problem");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "close box");
        OnNextModal([&](QDialog& d) {
            if (c.button)
                Child<QPushButton>(d, c.button)->click();
            else
                d.close();
        });
        EXPECT_EQ(dialog->ShowCentered(), c.result);
    }
}

TEST_F(CommErrorDialog, TheQueuesDetailsShowLineByLineBehindTheToggle)
{
    TCommErrorPrompt prompt(nullptr);
    QStringList lines;
    int heightHidden = 0, heightShown = 0, heightAgain = 0;
    QString captionShown;
    OnNextModal([&](QDialog& d) {
        auto& dialog = static_cast<TdlgCommError&>(d);
        lines = dialog.DetailLines();
        heightHidden = d.height();
        EXPECT_FALSE(dialog.pnlDetails->isVisible());
        press(d, Qt::ALT | Qt::Key_D);
        heightShown = d.height();
        captionShown = dialog.DetailsCaption();
        EXPECT_TRUE(dialog.pnlDetails->isVisible());
        EXPECT_EQ(dialog.mmoDetails->toPlainText().count(u'\n'), 4);
        press(d, Qt::ALT | Qt::Key_D);
        heightAgain = d.height();
        Child<QPushButton>(d, "btnAbort")->click();
    });
    EXPECT_EQ(prompt.ShowCommProblem({"MAIN, SYNCTIME", "", "EModbusTimeout",
                                      "<TpdModbus> ReadRegisters timeout\rNode: 1"}),
              mrAbort);
    EXPECT_EQ(lines, (QStringList{"MAIN, SYNCTIME", "", "EModbusTimeout",
                                  "<TpdModbus> ReadRegisters timeout", "Node: 1"}));
    EXPECT_EQ(heightHidden, TdlgCommError::kClientHeight);
    EXPECT_EQ(heightShown, TdlgCommError::kClientHeightWithDetails);
    EXPECT_EQ(captionShown, "Hide &Details <<");
    EXPECT_EQ(heightAgain, TdlgCommError::kClientHeight);

    // Two line breaks in a row give an empty line between; a break at the end adds nothing.
    TdlgCommError* dialog = ::CommErrorDialog();
    dialog->ClearDetails();
    dialog->AddDetails("a\r\rb\r");
    EXPECT_EQ(dialog->DetailLines(), (QStringList{"a", "", "b"}));
    dialog->ClearDetails();
    EXPECT_TRUE(dialog->DetailLines().isEmpty());
}

TEST_F(CommErrorDialog, ItIsCentredOverTheMainWindowEvenOffTheScreen)
{
    QWidget main;
    main.setObjectName("OSTRA.RVDESK");
    for (const QPoint at : {QPoint(100, 80), QPoint(-500, 40)}) {
        main.setGeometry(QRect(at, QSize(800, 600)));
        main.show();
        QPoint expected, seen;
        OnNextModal([&](QDialog& d) {
            const QRect m = main.frameGeometry();
            const QSize s = d.frameGeometry().size();
            expected = QPoint(m.left() + (m.width() - s.width()) / 2,
                              m.top() + (m.height() - s.height()) / 2);
            seen = d.frameGeometry().topLeft();
        });
        ::CommErrorDialog()->ShowCentered();
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(CommErrorDialog, TheHintsOpenInTheViewerOrAWarningNamesTheMissingPage)
{
    TAppInfo info(path("bin/rvdesk"), path("home"));
    TdlgCommError* dialog = ::CommErrorDialog();
    QStringList opened;
    dialog->OnShowReadMePage = [&](const QString& page, int w, int h, const QString& title) {
        opened << QStringLiteral("%1 %2 %3 %4").arg(page).arg(w).arg(h).arg(title);
    };
    bool stillOpen = false;
    OnNextModal([&](QDialog& d) {
        press(d, Qt::ALT | Qt::Key_T);
        stillOpen = d.isVisible();
    });
    dialog->ShowCentered();
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text,
              "The " + info.AppDir +
                  "commhints.htm file is missing. Please re-install the program or contact "
                  "Ostra customer support to obtain a replacement file.");
    EXPECT_TRUE(opened.isEmpty());

    writeFile("bin/commhints.htm", "<html><body>Check the cable</body></html>");
    OnNextModal([&](QDialog& d) { Child<QLabel>(d, "amlTroubleshooting")->linkActivated("#"); });
    dialog->ShowCentered();
    EXPECT_EQ(opened, QStringList{info.AppDir + "commhints.htm 600 600 Troubleshooting Hints"});
}

// Not a check: with RVDESK_SCREENSHOTS set to a folder (under xvfb-run, QT_QPA_PLATFORM=xcb),
// saves the screen with the dialog and its details shown, to look at.
TEST_F(CommErrorDialog, Screenshot)
{
    const QString folder = qEnvironmentVariable("RVDESK_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "RVDESK_SCREENSHOTS not set";
    TCommErrorPrompt prompt(nullptr);
    OnNextModal([&](QDialog& d) {
        Wait::Sleep(300); // the window manager's turn
        QProcess::execute("import", {"-window", "root", folder + "/commerror.png"});
        static_cast<TdlgCommError&>(d).amlDetailsClick();
        Wait::Sleep(300);
        QProcess::execute("import", {"-window", "root", folder + "/commerror_details.png"});
    });
    prompt.ShowCommProblem({"FLASH, FULLUPDATE", "", "EModbusTimeout",
                            "<TpdModbus> ReadRegisters timeout - no response; Node: 1"});
}
