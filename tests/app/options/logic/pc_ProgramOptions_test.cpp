// The program options without widgets: the settings they stand for, the one time-out box with two
// values, the number fields, the texts, and what a confirmed run takes over.
#include "pc_ProgramOptions.h"

#include "TempDir.h"
#include "app_info.h"
#include "header.h"
#include "pd_modbus.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// Fixture that pairs each test's temporary directory with an options object. `info` stays null
// until `start` runs, so every test that reads settings calls `start` first.
class ProgramOptionsLogic : public TTempDirTest
{
  protected:
    std::unique_ptr<TAppInfo> info;
    TProgramOptions options;

    // An empty `ini` writes nothing, so the settings file may be missing. Tests that loop over
    // cases delete the file themselves before each call.
    void start(const QByteArray& ini = {})
    {
        if (!ini.isEmpty())
            writeFile("rvdesk.INI", ini);
        info = std::make_unique<TAppInfo>(path("rvdesk"), tmp.path());
        // Called on every start, so the shared values these tests read and check begin from the
        // same state.
        ResetSharedDeclarations();
    }
    // Relative log names are expected to resolve under this folder. For example, "polls.log"
    // becomes `DataDir` + "Auto-Logging Files/polls.log" in `ApplyToProgram`.
    QString logFolder() const { return info->DataDir + "Auto-Logging Files/"; }
};

} // namespace

// Checks three things for every binding: its control name is unique, it points at a value field no
// other binding uses, and any stored key (section/key) appears only once.
TEST(ProgramOptionBindings, EveryControlAndEveryKeyIsBoundOnce)
{
    std::set<QString> controls;
    std::set<QString> keys;
    std::set<const void*> members;
    const TProgramOptionValues probe;
    int stored = 0;
    for (const TOptionBinding& b : ProgramOptionBindings()) {
        EXPECT_TRUE(controls.insert(b.Control).second) << b.Control.toStdString();
        // `Field` is a variant of typed field descriptors. The generic lambda treats each
        // alternative alike, since it only needs the member pointer and the optional setting.
        std::visit(
            [&](const auto& f) {
                // The address of the member inside the one probe object identifies the field. Two
                // bindings on the same field give the same address, so the second insert fails.
                const void* member = &(probe.*f.Member);
                EXPECT_TRUE(members.insert(member).second) << b.Control.toStdString();
                // A binding with no setting is shown in the dialog but never read from or written
                // to the file.
                if (f.Setting) {
                    ++stored;
                    EXPECT_TRUE(keys.insert(f.Setting->Section + "/" + f.Setting->Key).second)
                        << b.Control.toStdString();
                }
            },
            b.Field);
    }
    // Eighteen keys; the time-out box and the session box have none.
    EXPECT_EQ(stored, 18);
    // Twenty controls in total: the eighteen with keys plus the two without.
    EXPECT_EQ(controls.size(), 20u);
}

TEST_F(ProgramOptionsLogic, LoadReadsEachKeyWithTheDialogsDefault)
{
    struct TCase
    {
        const char* name;
        QByteArray ini;
        // The lambda edits the empty-file baseline built in the loop below, so each case lists
        // only the fields its file changes.
        std::function<void(TProgramOptionValues&)> expect; // changes from the empty file's
    };
    const std::vector<TCase> cases = {
        {"no file", {}, [](TProgramOptionValues&) {}},
        {"stored values",
         "[Application]\nClockSyncThreshold=90\n[Autorun]\nSelectedAction=3\nAlwaysDoSelected=1\n"
         "[Express]\nExpressOnStartup=0\nAutoNegotiateOnConnect=0\n[Modbus Port]\nRetries=7\n"
         "PresendDelay=50\nUseRTSControl=0\nExtAddressSupport=1\n[Archive]\nAutosaveFileType=1\n"
         "RoundFlowValues=0\n[Advanced]\nLogFilename=/var/polls.log\nAutoLogging=1\n",
         [](TProgramOptionValues& v) {
             v.TimeSyncThreshold = 90;
             v.AutorunOptions = 3;
             v.AlwaysDoAction = true;
             v.AlwaysExpressConnect = false;
             v.TurboCommMode = false;
             v.RetryCount = 7;
             v.PresendDelay = 50;
             v.ToggleRTS = false;
             v.EnableExtAddressSupport = true;
             v.AutosaveLogFileType = 1;
             v.RoundFlowValues = false;
             v.DataLogFilename = "/var/polls.log";
             v.AutoLogging = true;
         }},
        // Any type but 0 is the fixed time-out; the box shows that type's value.
        {"fixed time-out", "[Modbus Port]\nTimeoutType=7\nTimeout=3000\nTimeoutExtend=20\n",
         [](TProgramOptionValues& v) {
             // A stored type of 7 becomes period type 1. The box shows the fixed value (3000),
             // while the extend value (20) is still kept aside.
             v.TimeoutPeriodType = 1;
             v.Timeout = 3000;
             v.EditFixedTimeout = 3000;
             v.EditTimeoutExtend = 20;
         }},
        {"optimal time-out", "[Modbus Port]\nTimeoutType=0\nTimeout=3000\nTimeoutExtend=20\n",
         [](TProgramOptionValues& v) {
             // With the optimal type the box shows the extend value, 20. The fixed 3000 is still
             // loaded into `EditFixedTimeout`, so switching types later brings it back.
             v.Timeout = 20;
             v.EditFixedTimeout = 3000;
             v.EditTimeoutExtend = 20;
         }},
    };
    for (const TCase& c : cases) {
        // Without this removal, the "no file" case would read the file left by an earlier case,
        // because `start` writes nothing for an empty ini.
        QFile::remove(path("rvdesk.INI"));
        start(c.ini);
        // The defaults used when a key is missing: each case's expected values start from these.
        TProgramOptionValues expected;
        expected.TimeSyncThreshold = 60;
        expected.AlwaysExpressConnect = true;
        expected.TurboCommMode = true; // the welcome screen reads this key with False
        expected.ToggleRTS = true;
        expected.RetryCount = 2;
        expected.EditFixedTimeout = 5000;
        expected.RoundFlowValues = true;
        // With no stored name, the data log defaults to data.log in the auto-logging folder.
        expected.DataLogFilename = logFolder() + "data.log";
        c.expect(expected);
        // The same options object is loaded for every case, so `Load` must overwrite every field
        // the whole-struct comparison checks.
        options.Load(*info);
        EXPECT_EQ(options.Values, expected) << c.name;
    }
}

TEST_F(ProgramOptionsLogic, SaveWritesWhatLoadReadsBackAndKeepsAnUnknownChoice)
{
    // Both stored choices, 9 and 5, fall outside the radio groups' items.
    start("[Autorun]\nSelectedAction=9\n[Archive]\nAutosaveFileType=5\n");
    options.Load(*info);
    EXPECT_EQ(options.Values.AutorunOptions, 9);
    // The radio groups show none of their items for these, and give back -1.
    options.Values.AutorunOptions = -1;
    options.Values.AutosaveLogFileType = -1;
    options.Values.TimeSyncThreshold = 5;
    options.Values.DataLogFilename = "sub/typed.log";
    options.Values.Timeout = 35;
    ASSERT_TRUE(options.Save(*info));
    // `Save` turns the relative name into a path under the log folder: "sub/typed.log" becomes
    // `logFolder()` + "sub/typed.log".
    EXPECT_EQ(options.Values.DataLogFilename, logFolder() + "sub/typed.log");
    EXPECT_EQ(options.Values.EditTimeoutExtend, 35) << "the box is stored before writing";
    TIniFile ini(info->IniFileName());
    // The -1 from the radio group left the stored 9 (and the 5 below) in place rather than writing
    // -1.
    EXPECT_EQ(ini.ReadValue("Autorun", "SelectedAction"), "9");
    EXPECT_EQ(ini.ReadValue("Archive", "AutosaveFileType"), "5");
    EXPECT_EQ(ini.ReadValue("Advanced", "LogFilename"), logFolder() + "sub/typed.log");

    const TProgramOptionValues saved = options.Values;
    TProgramOptions again;
    again.Load(*info);
    // Reloading gives back what was saved, except the two -1 fields, which read back as the
    // unknown choices kept in the file.
    TProgramOptionValues expected = saved;
    expected.AutorunOptions = 9;
    expected.AutosaveLogFileType = 5;
    EXPECT_EQ(again.Values, expected);
}

TEST_F(ProgramOptionsLogic, TheTimeoutBoxKeepsBothValues)
{
    // After loading: optimal type, box 20, fixed 3000, extend 20.
    start("[Modbus Port]\nTimeoutType=0\nTimeout=3000\nTimeoutExtend=20\n");
    options.Load(*info);
    // Each step: what the user types into the box (-1: nothing), the type then chosen, and
    // what the box shows after it.
    struct TStep
    {
        int typed;
        int type;
        int box;
        bool changed;
    };
    // Trace: switching to fixed shows 3000. Typing 4000 without a switch changes nothing else.
    // Switching to optimal stores 4000 as fixed and shows 20. Typing 25 stays in the box.
    // Switching back stores 25 as extend and shows 4000. Switching again shows 25.
    const std::vector<TStep> steps = {
        {-1, 1, 3000, true}, {4000, 1, 4000, false}, {-1, 0, 20, true},
        {25, 0, 25, false},  {-1, 1, 4000, true},    {-1, 0, 25, true},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].typed >= 0)
            options.Values.Timeout = steps[i].typed;
        options.Values.TimeoutPeriodType = steps[i].type;
        // Returns true only when the type differs from the one it last saw. The box's value then
        // goes to the old type's field, and the box takes the new type's value.
        EXPECT_EQ(options.TimeoutTypeChanged(), steps[i].changed) << i;
        EXPECT_EQ(options.Values.Timeout, steps[i].box) << i;
    }
    // After the steps, each type's field holds the value last typed while that type was chosen.
    EXPECT_EQ(options.Values.EditFixedTimeout, 4000);
    EXPECT_EQ(options.Values.EditTimeoutExtend, 25);

    // Reset: presend 0, retries 2, Optimal with 0 % and a fixed time-out of 5000 ms kept aside.
    options.Values.TimeoutPeriodType = 1;
    options.TimeoutTypeChanged();
    options.Values.PresendDelay = 50;
    options.Values.RetryCount = 7;
    options.ResetToDefaults();
    EXPECT_EQ(options.Values.PresendDelay, 0);
    EXPECT_EQ(options.Values.RetryCount, 2);
    EXPECT_EQ(options.Values.TimeoutPeriodType, 0);
    EXPECT_EQ(options.Values.Timeout, 0);
    EXPECT_EQ(options.Values.EditTimeoutExtend, 0);
    EXPECT_EQ(options.Values.EditFixedTimeout, 5000);
    options.Values.TimeoutPeriodType = 1;
    // Switching to fixed after the reset shows 5000, so the reset stored the fixed default rather
    // than just clearing the box.
    EXPECT_TRUE(options.TimeoutTypeChanged());
    EXPECT_EQ(options.Values.Timeout, 5000);
}

TEST(ProgramOptionNumberFields, TheFirstFieldOutsideItsRangeIsReported)
{
    struct TCase
    {
        std::map<QString, QString> typed; // others hold "1"
        QString control;                  // empty: all valid
        QString message;
    };
    // Trace: padded " 65535 " passes, and 1000000 is inside `edtTimeout`'s range. 65536 and empty
    // text fail. With retries 1001 and time-out "x", retries is reported because it is checked
    // first. "12abc" and "-1" also fail.
    const std::vector<TCase> cases = {
        {{}, {}, {}},
        {{{"edtPresendDelay", " 65535 "}, {"edtTimeout", "1000000"}}, {}, {}},
        {{{"edtPresendDelay", "65536"}},
         "edtPresendDelay",
         "Please enter a number from 0 to 65535."},
        {{{"edtPresendDelay", ""}}, "edtPresendDelay", "Please enter a number from 0 to 65535."},
        {{{"edtRetryCount", "1001"}, {"edtTimeout", "x"}},
         "edtRetryCount",
         "Please enter a number from 0 to 1000."},
        {{{"edtTimeout", "12abc"}}, "edtTimeout", "Please enter a number from 0 to 1000000."},
        {{{"edtTimeSyncThreshold", "-1"}},
         "edtTimeSyncThreshold",
         "Please enter a number from 0 to 1000000."},
    };
    for (const TCase& c : cases) {
        // `CheckNumberFields` asks the reader for each control's text and returns an empty
        // optional when every field is valid. Controls not in the case's map read as "1".
        const auto failure = CheckNumberFields([&](const QString& control) {
            auto it = c.typed.find(control);
            return it == c.typed.end() ? QStringLiteral("1") : it->second;
        });
        if (c.control.isEmpty()) {
            // The streamed message is only evaluated when the check fails, which is exactly when
            // `failure` holds a value.
            EXPECT_FALSE(failure) << failure->Control.toStdString();
            continue;
        }
        ASSERT_TRUE(failure) << c.control.toStdString();
        EXPECT_EQ(failure->Control, c.control);
        EXPECT_EQ(failure->Message, c.message);
    }
}

TEST(ProgramOptionTexts, LabelsAndEnableRules)
{
    // The flag chooses which rate is shown. Only the auto-negotiated rate gets the " (auto)"
    // suffix.
    EXPECT_EQ(LinkBaudText(false, 57600, 9600), "9600 baud");
    EXPECT_EQ(LinkBaudText(true, 57600, 9600), "57600 baud (auto)");
    EXPECT_EQ(TimeoutUnitsText(0), "% extend optimal timeout periods");
    EXPECT_EQ(TimeoutUnitsText(1), "msec");
    EXPECT_EQ(BaudSessionCaption(38400), "Enable auto-negotiated baud rate (38400 baud)");
    // Enabled only when both conditions are true.
    EXPECT_FALSE(ClearEEPROMEnabled(true, false));
    EXPECT_FALSE(ClearEEPROMEnabled(false, true));
    EXPECT_TRUE(ClearEEPROMEnabled(true, true));
}

TEST_F(ProgramOptionsLogic, TheRunKeepsTheSessionAndClosesItOnlyWhenUnticked)
{
    start();
    struct TCase
    {
        bool open;
        bool ticked;
        bool close;
    };
    // Closing is needed only when a session was open at the start of the run and the box ends
    // unticked.
    for (const TCase& c : {TCase{true, false, true}, TCase{true, true, false},
                           TCase{false, true, false}, TCase{false, false, false}}) {
        NegotiatedBaud = 38400;
        // `BeginRun` records whether a session is open and the rate at the start of the run.
        options.BeginRun(c.open, NegotiatedBaud);
        NegotiatedBaud = 115200; // a Test Now meanwhile...
        // Loading restores `NegotiatedBaud` to the rate recorded by `BeginRun`, and ticks the
        // session box exactly when a session was open.
        options.Load(*info);     // ...undone by loading again (Cancel)
        EXPECT_EQ(NegotiatedBaud, 38400);
        EXPECT_EQ(options.Values.UseBaudSessions, c.open);
        options.Values.UseBaudSessions = c.ticked;
        // `Save` sets `BaudSessionOpen` to the box's state. Its return value is not needed here.
        options.Save(*info);
        EXPECT_EQ(BaudSessionOpen, c.ticked);
        EXPECT_EQ(options.SessionCloseNeeded(), c.close) << c.open << c.ticked;
    }
}

TEST_F(ProgramOptionsLogic, ApplyToProgramTakesTheConfirmedValuesOver)
{
    start();
    options.Load(*info);
    TProgramOptionValues& v = options.Values;
    v.TurboCommMode = false;
    v.TimeoutPeriodType = 1;
    v.EditFixedTimeout = 3000;
    v.EditTimeoutExtend = 20;
    v.DataLogFilename = "polls.log";
    v.EnableExtAddressSupport = true;
    v.ToggleRTS = false;
    v.PresendDelay = 70000; // beyond what the master keeps
    v.RetryCount = 4;
    TpdModbus master;
    // Writes the confirmed values to the program's shared settings and to the master.
    options.ApplyToProgram(info.get(), &master);
    EXPECT_FALSE(AutoNegotiateEnabled);
    EXPECT_FALSE(OptimalTimeout);
    EXPECT_EQ(FixedTimeout, 3000);
    EXPECT_EQ(TimeoutExtend, 20);
    EXPECT_EQ(AutoLogFileName, logFolder() + "polls.log");
    EXPECT_TRUE(ExtAddressingEnabled);
    EXPECT_FALSE(master.UseRTSControl());
    // 70000 is capped at the master's largest presend delay, 65535.
    EXPECT_EQ(master.PresendDelay(), 65535u);
    EXPECT_EQ(master.Retries(), 4);
    // With the fixed type, the master's time-out takes `EditFixedTimeout`, not the extend value.
    EXPECT_EQ(master.Timeout(), 3000);

    // Without a master and settings the program's own values still follow.
    v.TimeoutPeriodType = 0;
    options.ApplyToProgram(nullptr, nullptr);
    EXPECT_TRUE(OptimalTimeout);
    // Without app info there is no folder to resolve against, so the name stays relative.
    EXPECT_EQ(AutoLogFileName, "polls.log");
}
