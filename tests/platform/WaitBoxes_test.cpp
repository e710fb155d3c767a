#include "ScriptedUi.h"
#include "Wait.h"
#include "WaitBoxes.h"

#include <gtest/gtest.h>

namespace {

struct TFakeState
{
    int created = 0;
    int disabledNow = 0;
    bool shown = false;
    int progress = -1;
    int height = 0;
    QString caption, title, line1, line2;
    std::function<void()> cancel;
};

class TFakeForm : public IWaitBoxForm
{
  public:
    explicit TFakeForm(TFakeState& s) : S(s) {}
    void SetCaption(const QString& c) override { S.caption = c; }
    void SetTitle(const QString& t) override { S.title = t; }
    void SetLines(const QString& a, const QString& b) override { S.line1 = a, S.line2 = b; }
    void SetProgress(int p) override { S.progress = p; }
    void SetCancelStrip(bool, int h) override { S.height = h; }
    void ShowAndPaint() override { S.shown = true; }
    void Hide() override { S.shown = false; }
    bool IsShown() const override { return S.shown; }
    TFakeState& S;
};

class TFakePlatform : public IWaitBoxPlatform
{
  public:
    explicit TFakePlatform(TFakeState& s) : S(s) {}
    std::unique_ptr<IWaitBoxForm> CreateForm(TWaitBoxKind) override
    {
        ++S.created;
        auto f = std::make_unique<TFakeForm>(S);
        S.cancel = [form = f.get()] { form->OnCancel(); };
        return f;
    }
    struct TToken : IDisabledWindows
    {
        explicit TToken(TFakeState& s) : S(s) { ++S.disabledNow; }
        ~TToken() override { --S.disabledNow; }
        TFakeState& S;
    };
    std::unique_ptr<IDisabledWindows> DisableOtherWindows(IWaitBoxForm&) override
    {
        return std::make_unique<TToken>(S);
    }
    void BringApplicationToFront() override {}
    void ProcessMessages() override {}
    TFakeState& S;
};

class WaitBoxTest : public ::testing::Test
{
  protected:
    void SetUp() override { previous = SetWaitBoxPlatform(std::make_unique<TFakePlatform>(state)); }
    void TearDown() override { SetWaitBoxPlatform(std::move(previous)); }
    TFakeState state;
    std::unique_ptr<IWaitBoxPlatform> previous;
    TScopedScriptedUi ui;
};

} // namespace

TEST_F(WaitBoxTest, NestedShowsNeedTheSameNumberOfHides)
{
    TWaitBoxDialog box;
    box.ShowWait("Wait", "Reading", "", 10);
    box.ShowWait("Wait", "Reading more", "", 20);
    EXPECT_EQ(state.disabledNow, 1) << "only the outermost show disables the other windows";
    box.HideWait();
    EXPECT_TRUE(state.shown);
    EXPECT_EQ(state.disabledNow, 1);
    box.HideWait();
    EXPECT_FALSE(state.shown);
    EXPECT_EQ(state.disabledNow, 0);
    EXPECT_EQ(state.progress, 100);
    box.HideWait(); // harmless
    EXPECT_EQ(box.NestingCount(), 0);
    EXPECT_EQ(state.created, 1) << "the form is kept for reuse";
}

TEST_F(WaitBoxTest, ProgressIsClampedAndSettersDoNotReviveAHiddenBox)
{
    TWaitBox3Dialog box;
    box.ShowWait("Wait", "a", "b", 150);
    EXPECT_EQ(state.progress, 100);
    box.SetProgress(-5);
    EXPECT_EQ(state.progress, 0);
    box.HideWait();
    box.SetProgress(50);
    box.SetStatusMessage("late");
    EXPECT_FALSE(state.shown);
    EXPECT_EQ(state.line1, "late");
}

TEST_F(WaitBoxTest, CancelSetsCancelledUntilTheNextShow)
{
    TWaitBox3Dialog box;
    box.SetShowCancel(true);
    box.ShowWait("Wait", "Downloading", "", 0);
    EXPECT_EQ(state.height, TWaitBox3Dialog::kHeightWithCancel);
    state.cancel();
    EXPECT_TRUE(box.Cancelled);
    box.ShowWait("Wait", "again", "", 0);
    EXPECT_FALSE(box.Cancelled);
    box.SetShowCancel(false);
    EXPECT_EQ(state.height, TWaitBox3Dialog::kHeightWithoutCancel);
    EXPECT_EQ(ui->cursor, TCursorKind::HourGlass);
    box.HideWait();
    box.HideWait();
    EXPECT_EQ(ui->cursor, TCursorKind::Default);
}

TEST_F(WaitBoxTest, DelayedShowThatIsHiddenFirstShowsNothing)
{
    TWaitBox2aDialog box;
    box.ShowWaitDelayed(300, "Closing communications link");
    Wait::Sleep(20);
    box.HideWait();
    Wait::Sleep(400);
    EXPECT_FALSE(state.shown);
    EXPECT_EQ(state.created, 0);

    box.ShowWaitDelayed(10, "Connecting");
    EXPECT_TRUE(Wait::WaitUntil([&] { return state.shown; }, 2000) == Wait::TWaitResult::Done);
    EXPECT_EQ(state.title, "Please Wait");
    EXPECT_EQ(state.line1, "Connecting");
    box.SetWaitMessage2("12 s remaining");
    EXPECT_EQ(state.line1, "Connecting\r12 s remaining");
    box.HideWait();
    EXPECT_FALSE(state.shown);
}

TEST_F(WaitBoxTest, PleaseWaitTextsAndHeights)
{
    TWaitBox2aDialog box;
    box.ShowWaitEx("  Title  ", " msg", "");
    EXPECT_EQ(state.title, "Title");
    EXPECT_EQ(state.line1, "msg");
    EXPECT_EQ(state.height, TWaitBox2aDialog::kHeightWithoutCancel);
    box.SetShowCancel(true);
    EXPECT_EQ(state.height, TWaitBox2aDialog::kHeightWithCancel);
    box.HideWait();
}

TEST_F(WaitBoxTest, FreeingTheComponentEnablesTheWindows)
{
    {
        TWaitBoxDialog box;
        box.ShowWait("Wait", "x", "", 0);
        EXPECT_EQ(state.disabledNow, 1);
    }
    EXPECT_EQ(state.disabledNow, 0);
}

TEST_F(WaitBoxTest, TheHideOfADelayedShowThatNeverFiredLeavesTheOtherCallersBoxUp)
{
    TWaitBox2aDialog box;
    box.ShowWait("Reading the device");
    box.ShowWaitDelayed(60000, "Closing communications link");
    box.HideWait(); // before the delay ran out
    EXPECT_TRUE(state.shown);
    EXPECT_EQ(box.NestingCount(), 1);
    EXPECT_EQ(state.disabledNow, 1);
    box.HideWait();
    EXPECT_FALSE(state.shown);
    EXPECT_EQ(state.disabledNow, 0);

    // Two delayed shows that both fire need both hides.
    box.ShowWaitDelayed(1, "a");
    box.ShowWaitDelayed(1, "b");
    ASSERT_EQ(Wait::WaitUntil([&] { return state.shown; }, 5000), Wait::TWaitResult::Done);
    EXPECT_EQ(box.NestingCount(), 2);
    box.HideWait();
    EXPECT_TRUE(state.shown);
    box.HideWait();
    EXPECT_FALSE(state.shown);
}
