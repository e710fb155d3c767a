// The autorun question on a real settings file, answered from inside its own loop.
#include "TempDir.h"
#include "app/ui/ModalAnswer.h"
#include "app_info.h"
#include "dlg_Autorun.h"
#include "header.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class AutorunDialog : public TTempDirTest
{
  protected:
    std::unique_ptr<TAppInfo> info;
    void start(const QByteArray& ini)
    {
        if (!ini.isEmpty())
            writeFile("rvdesk.INI", ini);
        info = std::make_unique<TAppInfo>(path("rvdesk"), tmp.path());
        AppInfo = info.get();
    }
    void TearDown() override
    {
        AppInfo = nullptr;
        info.reset();
    }
    std::optional<QString> stored(const char* key) const
    {
        return TIniFile(info->IniFileName()).ReadValue("Autorun", key);
    }
    // The dialog as the welcome screen prepares it from the settings.
    std::unique_ptr<TdlgAutorun> prepared()
    {
        auto dialog = std::make_unique<TdlgAutorun>();
        dialog->chkAlwaysDoSelectedAction->setChecked(
            info->ReadBool("Autorun", "AlwaysDoSelected", false));
        dialog->SelectAction(info->ReadInteger("Autorun", "SelectedAction", 0));
        return dialog;
    }
};

} // namespace

TEST_F(AutorunDialog, DoItNowStoresTheChoiceSoTheNextConnectionNeedNotAsk)
{
    start("[Autorun]\nSelectedAction=3\nAlwaysDoSelected=0\n");
    EXPECT_EQ(AutorunActionWithoutAsking(), std::nullopt);
    auto dialog = prepared();
    EXPECT_EQ(dialog->windowTitle(), "RV-500");
    ASSERT_EQ(dialog->tvAutorun->topLevelItemCount(), AutorunActionCount);
    EXPECT_EQ(dialog->tvAutorun->topLevelItem(3)->text(0),
              "Download all logs\nAutomatically retrieve all log data (daily, hourly, and events)");
    EXPECT_EQ(dialog->btnOk->text(), "Do It Now");

    QStringList seen;
    AnswerNextModal([&](QWidget*) {
        seen << dialog->tvAutorun->currentItem()->text(0).section('\n', 0, 0)
             << (dialog->chkAlwaysDoSelectedAction->isChecked() ? "ticked" : "unticked");
        dialog->chkAlwaysDoSelectedAction->setChecked(true);
        dialog->btnOk->click();
    });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(seen, (QStringList{"Download all logs", "unticked"}));
    EXPECT_EQ(dialog->SelectedIndex, 3);
    EXPECT_EQ(stored("AlwaysDoSelected"), "1");
    EXPECT_EQ(stored("SelectedAction"), "3");
    EXPECT_EQ(AutorunActionWithoutAsking(), 3);
}

TEST_F(AutorunDialog, CancelWritesBackExactlyWhatWasStored)
{
    start("[Autorun]\nSelectedAction=1\nAlwaysDoSelected=0\n");
    auto dialog = prepared();
    AnswerNextModal([&](QWidget*) {
        dialog->tvAutorun->setCurrentItem(dialog->tvAutorun->topLevelItem(4));
        dialog->chkAlwaysDoSelectedAction->setChecked(true);
        dialog->btnCancel->click();
    });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(dialog->SelectedIndex, 1);
    EXPECT_FALSE(dialog->chkAlwaysDoSelectedAction->isChecked());
    EXPECT_EQ(stored("SelectedAction"), "1");
    EXPECT_EQ(stored("AlwaysDoSelected"), "0");

    // With nothing stored, nothing is stored after a Cancel either; Escape is a Cancel.
    std::unique_ptr<TdlgAutorun> fresh;
    QFile::remove(info->IniFileName());
    fresh = std::make_unique<TdlgAutorun>();
    AnswerNextModal([&](QWidget* w) {
        fresh->tvAutorun->setCurrentItem(fresh->tvAutorun->topLevelItem(2));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
    });
    EXPECT_FALSE(fresh->Execute());
    EXPECT_EQ(fresh->SelectedIndex, -1);
    EXPECT_EQ(stored("SelectedAction"), std::nullopt);
    EXPECT_EQ(stored("AlwaysDoSelected"), std::nullopt);
}

TEST_F(AutorunDialog, AStoredActionOutsideTheSixMeansAsk)
{
    start("[Autorun]\nSelectedAction=9\nAlwaysDoSelected=1\n");
    EXPECT_EQ(ReadAutorunSettings().SelectedAction, -1);
    EXPECT_EQ(AutorunActionWithoutAsking(), std::nullopt) << "nothing to do is no answer";
    auto dialog = prepared();
    EXPECT_EQ(dialog->SelectedIndex, -1);
    EXPECT_EQ(dialog->tvAutorun->selectedItems().size(), 0);

    // Do It Now waits for a choice; the user's unconfirmed pick never reaches the settings.
    QStringList seen;
    AnswerNextModal([&](QWidget*) {
        seen << (dialog->btnOk->isEnabled() ? "enabled" : "disabled");
        dialog->tvAutorun->setCurrentItem(dialog->tvAutorun->topLevelItem(2));
        seen << (dialog->btnOk->isEnabled() ? "enabled" : "disabled");
        dialog->btnCancel->click();
    });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(seen, (QStringList{"disabled", "enabled"}));
    EXPECT_EQ(dialog->SelectedIndex, -1);
    EXPECT_EQ(stored("SelectedAction"), "9");
    EXPECT_EQ(stored("AlwaysDoSelected"), "1");

    // A double click chooses the item like "Do It Now".
    AnswerNextModal([&](QWidget*) {
        QTreeWidgetItem* item = dialog->tvAutorun->topLevelItem(5);
        dialog->tvAutorun->setCurrentItem(item);
        emit dialog->tvAutorun->itemDoubleClicked(item, 0);
    });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->SelectedIndex, 5);
    EXPECT_EQ(stored("SelectedAction"), "5");
    EXPECT_EQ(AutorunActionWithoutAsking(), 5);
}
