#include "QtWaitBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(QtWaitBoxes, TheBoxDisablesTheOtherWindowsAndCancelReachesTheComponent)
{
    auto previous = SetWaitBoxPlatform(std::make_unique<TQtWaitBoxPlatform>());
    QWidget main;
    main.show();
    {
        TWaitBox3Dialog box;
        box.SetShowCancel(true);
        box.ShowWait("Wait", "Downloading hourly log", "12 s remaining", 40);
        QDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "WaitProgress")
                dialog = qobject_cast<QDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(main.isEnabled());
        EXPECT_EQ(dialog->findChild<QLabel*>("lblMessage")->text(), "Downloading hourly log");
        dialog->findChild<QPushButton*>("btnCancel")->click();
        EXPECT_TRUE(box.Cancelled);
        box.HideWait();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(main.isEnabled());
    }
    SetWaitBoxPlatform(std::move(previous));
}
