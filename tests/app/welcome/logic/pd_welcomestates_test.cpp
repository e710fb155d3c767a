// The welcome screen's states and texts without widgets: the display of each state, which File
// actions can run, what a click on the display does, the start-up state, what each start-up
// action does after a connect, and the command-line parameter.
#include "pd_welcomestates.h"

#include <gtest/gtest.h>

TEST(WelcomeStates, EachStateHasItsDisplayCommandAndStatusText)
{
    const struct
    {
        int state;
        const char* lcd;
        const char* status;
    } cases[] = {
        {csIdle, "SetLCD1();SetLCD2();StopLCD3;SetLCD3();", ""},
        {csReady, "SetLCD1(  OSTRA );ScrollLCD3(CLICK TO DETECT RV-500);",
         "Ready - Click LCD to detect RV-500"},
        {csSearching, "SetLCD1(  OSTRA );ScrollLCD3(WAITING FOR RV-500);",
         "Express Connect searching..."},
        {csWaitingForDisconnect, "SetLCD1();ScrollLCD3(WAITING FOR DISCONNECT);",
         "Disconnect RV-500 or click LCD to continue"},
        {4, "", ""},
        {-1, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StateLcdCommand(c.state), c.lcd) << c.state;
        EXPECT_EQ(StateStatusText(c.state), c.status) << c.state;
    }
}

// With a port, the only state that changes anything is csSearching, which turns express off and
// cancel on. Without a port, all four actions are off whatever the state.
TEST(WelcomeStates, TheFileActionsFollowThePortAndTheState)
{
    const struct
    {
        bool port;
        int state;
        TWelcomeActionStates enabled; // express, cancel, discover, connect at
    } cases[] = {
        {true, csIdle, {true, false, true, true}},
        {true, csReady, {true, false, true, true}},
        {true, csSearching, {false, true, true, true}},
        {true, csWaitingForDisconnect, {true, false, true, true}},
        {false, csReady, {false, false, false, false}},
        {false, csSearching, {false, false, false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WelcomeActionStates(c.port, c.state), c.enabled) << c.port << " " << c.state;
}

// Without a port, every click reports NoComPort whatever the button or state. With a port, only
// the "ExpressConnect" button reacts and the state picks the reaction: csReady starts searching,
// csSearching stops scanning, and csIdle or csWaitingForDisconnect stop express.
TEST(WelcomeStates, AClickOnTheDisplayMovesTheState)
{
    const struct
    {
        bool port;
        const char* button;
        int state;
        TLcdClick reaction;
    } cases[] = {
        {false, "ExpressConnect", csReady, TLcdClick::NoComPort},
        {false, "Other", csSearching, TLcdClick::NoComPort},
        {true, "Other", csReady, TLcdClick::Ignore},
        {true, "ExpressConnect", csIdle, TLcdClick::StopExpress},
        {true, "ExpressConnect", csReady, TLcdClick::StartSearching},
        {true, "ExpressConnect", csSearching, TLcdClick::StopScanning},
        {true, "ExpressConnect", csWaitingForDisconnect, TLcdClick::StopExpress},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LcdClickReaction(c.port, c.button, c.state), c.reaction)
            << c.port << " " << c.button << " " << c.state;
}

// Only the pair (true, false) starts in csSearching; a true second argument or a false first
// argument each give csReady.
TEST(WelcomeStates, TheScreenSearchesOnStartOnlyWhenNotBackFromADeviceView)
{
    EXPECT_EQ(InitialConnectionState(true, false), csSearching);
    EXPECT_EQ(InitialConnectionState(true, true), csReady);
    EXPECT_EQ(InitialConnectionState(false, false), csReady);
}

// Actions 1 to 4 put the indices 0 to 3 into the fourth field. Actions 0 and 5 carry a request
// instead. Action 6 clears the first flag and sets only the last one. The values 7 and -1 must
// give a default-built plan.
TEST(WelcomeStates, EachStartUpActionHasItsPlan)
{
    using R = TWelcomeRequest;
    const struct
    {
        int action;
        TAutorunPlan plan;
    } cases[] = {
        {0, {true, true, R::ConfigWizard, std::nullopt, false}},
        {1, {true, false, std::nullopt, 0, false}},
        {2, {true, false, std::nullopt, 1, false}},
        {3, {true, false, std::nullopt, 2, false}},
        {4, {true, false, std::nullopt, 3, false}},
        {5, {true, false, R::LoadConfigFile, std::nullopt, false}},
        {6, {false, false, std::nullopt, std::nullopt, true}},
        {7, {}},
        {-1, {}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(AutorunPlan(c.action) == c.plan) << c.action;
}

// A number of zero or below shows "---" whatever the flag. A positive number shows "COM" plus the
// number when the flag is false, and "USB" when it is true, so 12 gives "USB".
TEST(WelcomeStates, ThePortPaneNamesTheLine)
{
    EXPECT_EQ(PortTextFor(0, false), "---");
    EXPECT_EQ(PortTextFor(-3, true), "---");
    EXPECT_EQ(PortTextFor(9, false), "COM9");
    EXPECT_EQ(PortTextFor(12, true), "USB");
}

// Digits must match one of "0" to "6" exactly, so "01", "7" and "-1" give -1. Words match without
// regard to case but only as the whole parameter, so " main" and "" give -1.
TEST(WelcomeStartAction, ParametersSelectActionsExactlyOrByWordWithoutCase)
{
    const std::pair<const char*, int> cases[] = {
        {"0", 0},        {"1", 1},       {"6", 6},       {"wizard", 0}, {"MAIN", 1},
        {"Advanced", 2}, {"alllogs", 3}, {"NewLogs", 4}, {"upload", 5}, {"nothing", 6},
        {"7", -1},       {"01", -1},     {" main", -1},  {"", -1},      {"-1", -1},
    };
    for (const auto& [parameter, action] : cases)
        EXPECT_EQ(StartActionFromParameter(parameter), action) << parameter;
}
