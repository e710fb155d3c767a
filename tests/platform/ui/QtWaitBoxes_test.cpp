#include "QtWaitBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <gtest/gtest.h>
#include <map>

namespace {
QDialog* waitProgressBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "WaitProgress")
            return qobject_cast<QDialog*>(w);
    return nullptr;
}
} // namespace

TEST(QtWaitBoxes, TheBoxDisablesTheOtherWindowsAndCancelReachesTheComponent)
{
    auto previous = SetWaitBoxPlatform(std::make_unique<TQtWaitBoxPlatform>());
    QWidget main;
    main.show();
    {
        TWaitBox3Dialog box;
        box.SetShowCancel(true);
        box.ShowWait("Wait", "Downloading hourly log", "12 s remaining", 40);
        QDialog* dialog = waitProgressBox();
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

namespace {
// The area each widget of a box paints (a label's parent paints the background beneath it).
class TPaintCounter : public QObject
{
  public:
    std::map<QObject*, QRegion> Painted;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            Painted[o] += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};
} // namespace

TEST(QtWaitBoxes, AChangedMessagePaintsAtOnceOnlyWhatChanged)
{
    auto previous = SetWaitBoxPlatform(std::make_unique<TQtWaitBoxPlatform>());
    {
        TWaitBox3Dialog box;
        box.ShowWait("Wait", "Loading Config File", "1 min 10 sec remaining", 10);
        QDialog* dialog = waitProgressBox();
        ASSERT_NE(dialog, nullptr);
        QApplication::processEvents();
        TPaintCounter counter;
        QLabel* line2 = nullptr;
        dialog->installEventFilter(&counter);
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            w->installEventFilter(&counter);
            if (auto* l = qobject_cast<QLabel*>(w); l && l->text() == "1 min 10 sec remaining")
                line2 = l;
        }
        ASSERT_NE(line2, nullptr);

        box.SetStatusMessage2("1 min 05 sec remaining"); // painted before the call returns
        EXPECT_EQ(line2->text(), "1 min 05 sec remaining");
        EXPECT_FALSE(counter.Painted[line2].isEmpty());
        EXPECT_TRUE(counter.Painted[dialog->findChild<QLabel*>("lblMessage")].isEmpty());
        EXPECT_TRUE(QRegion(line2->geometry()).contains(counter.Painted[dialog].boundingRect()))
            << "the box painted beyond the changed line";
        box.HideWait();
    }
    SetWaitBoxPlatform(std::move(previous));
}
