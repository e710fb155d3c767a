/*
 * Tests the message dialog helpers through a scripted UI that records each box it is asked to
 * show, the cursor at that moment and the system sounds played, and answers boxes from a queue.
 * Each case builds its own TScopedScriptedUi and reads those records back from it.
 */
#include "Exceptions.h"
#include "ScriptedUi.h"
#include "pd_suimsg.h"

#include <gtest/gtest.h>

TEST(MessageDialogs, CaptionsButtonsSoundsAndCursor)
{
    struct Case
    {
        std::function<void()> show;
        QString caption;
        TMsgDlgButtons buttons;
        TSystemSound sound;
        TCursorKind cursorWhenShown; // with the hourglass up before the call
    };
    // Only MsgWarningYesNo shows its box with the hourglass still up; every other helper shows
    // with the default cursor.
    const Case cases[] = {
        {[] { MsgConfirm("q"); }, "Confirm", mbYes | mbNo, TSystemSound::IconQuestion,
         TCursorKind::Default},
        {[] { MsgInformation("i"); }, "Information", mbOK, TSystemSound::IconAsterisk,
         TCursorKind::Default},
        {[] { MsgErrorFmt("e %d", 1); }, "Error", mbOK, TSystemSound::IconHand,
         TCursorKind::Default},
        {[] { MsgWarningFmt("w %d", 2); }, "Warning", mbOK, TSystemSound::IconExclamation,
         TCursorKind::Default},
        {[] { MsgWarningYesNo("wq"); }, "Warning", mbYes | mbNo, TSystemSound::IconExclamation,
         TCursorKind::HourGlass},
    };
    for (const Case& c : cases) {
        TScopedScriptedUi ui;
        // The hourglass is set before each call, so the recorded cursor tells which helpers change
        // it.
        ui->cursor = TCursorKind::HourGlass;
        c.show();
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].request.caption, c.caption);
        EXPECT_EQ(ui->boxes[0].request.buttons, c.buttons);
        EXPECT_EQ(ui->boxes[0].cursorWhenShown, c.cursorWhenShown) << c.caption.toStdString();
        EXPECT_EQ(ui->systemSounds, std::vector<TSystemSound>{c.sound});
    }
    TScopedScriptedUi ui;
    MsgErrorFmt("Port %s at %d", "COM 3", 9600);
    EXPECT_EQ(ui->boxes[0].request.text, "Port COM 3 at 9600");
}

TEST(MessageDialogs, ResultsAndPlacement)
{
    TScopedScriptedUi ui;
    // Answers are used in order, one per box: Yes, No and Yes for the three questions, then Ok for
    // the explicit dialog.
    ui->answers = {mrYes, mrNo, mrYes, mrOk};
    EXPECT_TRUE(MsgConfirm("a"));
    EXPECT_FALSE(MsgWarningYesNo("b"));
    EXPECT_TRUE(ConfirmYesNo("c"));
    EXPECT_EQ(ShowMessageDialog("d", TMsgDlgType::mtWarning, mbOK, "", -1, 10, 0), mrOk);
    EXPECT_EQ(ui->boxes[3].request.left, 10);
    EXPECT_EQ(ui->boxes[3].request.top, -1);
    EXPECT_FALSE(ui->boxes[3].request.skinned);
    // The helper shows its box first and then throws EAbort; the text puts the feature name in
    // brackets and separates lines with carriage returns.
    EXPECT_THROW(ShowFeatureUnavailable("Trend"), EAbort);
    EXPECT_EQ(ui->boxes.back().request.text,
              "[Trend]\rThis feature is temporarily unavailable.\rPlease check in a newer program "
              "build.");
}
