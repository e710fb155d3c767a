#pragma once
// The protocol of the device's main-screen movie ("movie_interface") and its wait movies, shared
// by the movies and the device view: the command names the view sends, the FSCommands the movie
// raises, the page codes with the bar position of each page button, and the summary texts of
// "FullUpdate" / "RealTimeUpdate" with what the display makes of them. No widgets here.
#include "MovieCommands.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace MovieInterface {

// ---- view to movie ----
inline const QString kSetLiveUpdates = QStringLiteral("SetLiveUpdates");
inline const QString kToggleLiveUpdates = QStringLiteral("ToggleLiveUpdates");
inline const QString kStartUpdateTimer = QStringLiteral("StartUpdateTimer");
// The period the view starts the movie's update timer with, in seconds, until the first full
// update sends the device's sample period.
inline constexpr int kFirstUpdatePeriodS = 4;
inline const QString kSetUpdatePeriod = QStringLiteral("SetUpdatePeriod");
inline const QString kStartWait = QStringLiteral("StartWait");
inline const QString kStopWait = QStringLiteral("StopWait");
inline const QString kFullUpdate = QStringLiteral("FullUpdate");
inline const QString kRealTimeUpdate = QStringLiteral("RealTimeUpdate");
inline const QString kClockUpdate = QStringLiteral("ClockUpdate");
// "SetStale(TRUE)": the device stopped answering, the values shown are no longer live;
// "SetStale(FALSE)": it answers again.
inline const QString kSetStale = QStringLiteral("SetStale");
inline const QString kSetBarPos = QStringLiteral("SetBarPos");
inline const QString kGoToFA = QStringLiteral("GoToFA");
// "SetBarPos(y);ShowPage": the page under the bar shows open, with its buttons, without the
// click being reported: the view opened that page after an attempt whose failure had sent the
// movie back to its main screen or to the page shown before.
inline const QString kShowPage = QStringLiteral("ShowPage");
inline const QString kReturnToMainScreen = QStringLiteral("ReturnToMainScreen");
inline const QString kFadeButtons = QStringLiteral("FadeButtons");
inline const QString kDoPageExit = QStringLiteral("DoPageExit");
inline const QString kStartWaitBitsRead = QStringLiteral("StartWaitBitsRead");
inline const QString kStopWaitBitsRead = QStringLiteral("StopWaitBitsRead");
inline const QString kStartWaitBitsSave = QStringLiteral("StartWaitBitsSave");
inline const QString kStopWaitBitsSave = QStringLiteral("StopWaitBitsSave");
inline const QString kGC = QStringLiteral("GC");
inline const QString kGC_Close = QStringLiteral("GC_Close");
inline const QString kAOTest = QStringLiteral("AOTest");
inline const QString kAOTest_Close = QStringLiteral("AOTest_Close");
inline const QString kPOTest = QStringLiteral("POTest");
inline const QString kPOTest_Close = QStringLiteral("POTest_Close");
inline const QString kTrue = QStringLiteral("TRUE");
inline const QString kFalse = QStringLiteral("FALSE");

// ---- movie to view ----
inline const QString kFlash_Version = QStringLiteral("Flash_Version");
inline const QString kFlash_Update = QStringLiteral("Flash_Update");
inline const QString kButton_Click = QStringLiteral("Button_Click");
inline const QString kChange_Setting = QStringLiteral("Change_Setting");
inline const QString kGETLIVEUPDATES = QStringLiteral("GETLIVEUPDATES");
inline const QString kREADY = QStringLiteral("READY");
inline const QString kClockTick = QStringLiteral("1");  // every second
inline const QString kUpdateTick = QStringLiteral("0"); // every update period, live updates on
inline const QString kLIVEUPDATES_ON = QStringLiteral("LIVEUPDATES_ON");
inline const QString kLIVEUPDATES_OFF = QStringLiteral("LIVEUPDATES_OFF");
inline const QString kHA = QStringLiteral("HA");
inline const QString kREALTIMEUPDATE = QStringLiteral("REALTIMEUPDATE");
inline const QString kFULLUPDATE = QStringLiteral("FULLUPDATE");
inline const QString kRESETFLOWTOTAL = QStringLiteral("RESETFLOWTOTAL");
inline const QString kSYNCCLOCK = QStringLiteral("SYNCCLOCK");
inline const QString kOK = QStringLiteral("OK");
inline const QString kAPPLY = QStringLiteral("APPLY");
inline const QString kCANCEL = QStringLiteral("CANCEL");
inline const QString kREFRESH = QStringLiteral("REFRESH");

// The main movie's frame-label clip that the view plays from "Home" on its way back from the
// register editor.
inline const QString kWatermarkClip = QStringLiteral("_root.mcWatermark");
inline const QString kWatermarkHome = QStringLiteral("Home");

// ---- the wait movie ----
inline const QString kWaitBitsClip = QStringLiteral("mcWaitBits");
inline const QString kReadLoop = QStringLiteral("ReadLoop");
inline const QString kSaveLoop = QStringLiteral("SaveLoop");
inline const QString kReadHome = QStringLiteral("ReadHome");

// ---- pages ----
struct TMoviePage
{
    QString Code;    // "SC"
    int BarPos;      // the bar position the view names in "SetBarPos(400);SC"
    QString Caption; // the page's name, as the View menu has it (without its mnemonic)
    QString Face;    // the text on its bar button
};
// The page buttons, from the top of the bar down: the page registry's actions.
const std::vector<TMoviePage>& MoviePages();
std::optional<int> PageIndexOfCode(const QString& code);
std::optional<int> PageIndexOfBarPos(int barPos);
// The view's page command: "SetBarPos(400);SC"; empty for a code that is no page.
QString PageCommandText(const QString& code);

// A command that switches something on or off: "SetLiveUpdates(TRUE)", "SetStale(FALSE)".
QString SwitchCommandText(const QString& name, bool on);
// "DoPageExit(SC)" and "FadeButtons(SC)" for a page code (empty for a page without one).
QString PageExitCommandText(const QString& code);
QString FadeButtonsCommandText(const QString& code);

// ---- summary texts ----
constexpr int kSummaryTexts = 40;
constexpr int kFirstRealTimeText = 7;
inline const QString kMissingText = QStringLiteral("***");
constexpr int kDefaultFontSize = 14;
constexpr int kMinFontSize = 5;
constexpr int kMaxFontSize = 14;

enum TSummaryText : int {
    stContractHour = 0,
    stKFactor = 1,
    stSamplePeriod = 2,
    stSensitivity = 3,
    stGasCorrection = 4,
    stAnalogOutput = 5,
    stPulseOutput = 6,
    stGrandTotal = 7,
    stFlowRate = 8,
    stDailyTotal = 9,
    stPreviousDay = 10,
    stUnreadDaily = 11,
    stUnreadHourly = 12,
    stUnreadEvents = 13,
    stSupplyVoltage = 14,
    stBatteryVoltage = 15,
    stTemperature = 16,
    stDeviceTime = 17,
    stTotalDigits = 18,
    stBlank = 19, // always empty
    stRateDigits = 20,
    stVolumeUnit = 21,
    stRateUnit = 22,
    stTimeBase = 23,
    stGasOn = 24,
    stVolumeX1000 = 25,
    stRateX1000 = 26,
    stVolumeDecimals = 27,
    stRateDecimals = 28,
    stAnalogCurrent = 29,
    stPulseFrequency = 30,
    // The font sizes of the texts the display fits to their fields (kSizedTexts).
    stFirstFontSize = 31,
    stGasCorrectionFont = stFirstFontSize,
    stAnalogOutputFont = 32,
    stPulseOutputFont = 33,
    stAnalogCurrentFont = 34,
    stPulseFrequencyFont = 35,
    stGrandTotalFont = 36,
    stFlowRateFont = 37,
    stDailyTotalFont = 38,
    stPreviousDayFont = 39,
};

// The texts that come with a font size, and the text that holds it.
struct TSizedText
{
    TSummaryText Text;
    TSummaryText Size;
};
inline constexpr std::array<TSizedText, kSummaryTexts - stFirstFontSize> kSizedTexts{{
    {stGasCorrection, stGasCorrectionFont},
    {stAnalogOutput, stAnalogOutputFont},
    {stPulseOutput, stPulseOutputFont},
    {stAnalogCurrent, stAnalogCurrentFont},
    {stPulseFrequency, stPulseFrequencyFont},
    {stGrandTotal, stGrandTotalFont},
    {stFlowRate, stFlowRateFont},
    {stDailyTotal, stDailyTotalFont},
    {stPreviousDay, stPreviousDayFont},
}};
// The text that holds the font size of a text; nothing for a text without one.
std::optional<TSummaryText> FontSizeText(int textIndex);

// The texts in number order, as the view sends them and the movie keeps them.
using TSummaryTexts = std::array<QString, kSummaryTexts>;
// "***" for every text and "14" for every font size: the summary before (or without) an update.
TSummaryTexts InitialSummaryTexts();

// The view's summary commands: "StopWait;FullUpdate(" + texts 0 to 39, each followed by "|",
// + ")", and "StopWait;RealTimeUpdate(" + texts 7 to 39 ... + ")" from the 40 texts; and the
// clock's "ClockUpdate(" + time text + ")".
QString FullUpdateCommandText(std::span<const QString> texts);
QString RealTimeUpdateCommandText(std::span<const QString> texts);
QString ClockUpdateCommandText(const QString& time);

// The summary as the movie keeps it: the last text received for each number.
class TMovieSummary
{
  public:
    TMovieSummary();

    // Take over a payload of texts 0 to 39 ("FullUpdate") or 7 to 39 ("RealTimeUpdate"). A
    // missing text becomes "***" (a font size "14"); surplus texts are dropped. Returns an
    // empty text, or what was wrong with the payload (for the trace).
    QString ApplyFullUpdate(const QString& payload);
    QString ApplyRealTimeUpdate(const QString& payload);
    void SetDeviceTime(const QString& text) { FTexts[stDeviceTime] = text; }

    // The text of a number. Label shows an empty text as "***", except the outputs (5, 6) and
    // the blank text, which are empty by design.
    const QString& Text(int index) const { return FTexts.at(size_t(index)); }
    QString Label(int index) const;
    QStringList LabelLines(int index) const; // split at CR (and LF)
    // The font size for a text (4, 5, 6, 29, 30, 7, 8, 9, 10), clamped to 5..14; a size that is
    // not a number gives 14; texts without a size give 14.
    int FontSize(int textIndex) const;
    bool Received() const { return FReceived; }

  private:
    QString Apply(const QString& payload, int first);
    TSummaryTexts FTexts;
    bool FReceived = false;
};

// A font size text, clamped to 5..14; not a number gives 14.
int ParseFontSize(const QString& text);

// ---- the liquid-crystal display ----
constexpr int kTotalCells = 8;
constexpr int kRateCells = 6;
struct TLcdContent
{
    QString Total;      // text for the eight total cells, right-aligned, point included
    QString Rate;       // text for the six rate cells
    QString VolumeUnit; // "GAL", "BBL", "M3", "CF", "LIT" or empty
    QString RateUnit;
    QString TimeBase; // "SEC", "MIN", "HR", "DAY" or empty
    bool GasCorrection = false;
    bool VolumeX1000 = false;
    bool RateX1000 = false;
    bool operator==(const TLcdContent&) const = default;
};
TLcdContent LcdContent(const TMovieSummary& summary);
// The display text of digits with a number of decimals: "00012345" with 1 gives "0001234.5";
// texts that are not all digits, and decimal counts outside 1 to length - 1, stay as they are.
// The result shows at most cells characters (a point does not take a cell), keeping the right.
QString LcdNumberText(const QString& digits, const QString& decimals, int cells);

} // namespace MovieInterface
