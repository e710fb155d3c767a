// The register editor's session without widgets, against the simulated RV-500 on a real serial
// port: a scripted host stands in for the grid (what is on show, focused and chosen), a small
// catalogue of word and byte maps stands in for the data files.
#include "pd_regeditsession.h"

#include "device/DeviceFixture.h"
#include "dm_AccessQueue.h"
#include "dm_Main.h"
#include "hdr_modbus.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace RegEdit;

namespace {

// Word maps: "Words" with a logged row, a 32-bit integer, a float and two characters;
// "Eeprom" in the configuration block.
const QByteArray kWordDat = "[Register Maps]\r\nCount=2\r\n"
                            "Map1=Words,13001,word,RAM\r\nMap2=Eeprom,33120,word,EEPROM\r\n"
                            "[Words]\r\nAddrType=word\r\nCount=4\r\n"
                            "Reg1=13001,Source,2,1\r\nReg2=13002,Grand,3,0\r\n"
                            "Reg3=13004,Scale,4,0\r\nReg4=13006,Chars,5,0\r\n"
                            "[Eeprom]\r\nAddrType=word\r\nCount=1\r\n"
                            "Reg1=33120,Factor Type,2,1\r\n";

class THost : public IRegEditHost
{
  public:
    // Returned by value on each Options() call, so a test can change a setting between two session
    // calls.
    TRegEditOptions Opts;
    QStringList Maps;
    // The row GetDatum reads; it stays empty until a test sets it.
    std::optional<int> Focused;
    // Row indexes whose values make up each data log line, in this order: Source then Scale gives
    // the ",3,12.5" tail checked in the logging test.
    std::vector<int> TopLevel;
    bool EditorOpen = false;
    QStringList Events;
    QString Status;
    QString LastReading;

    TRegEditOptions Options() const override { return Opts; }
    bool HasRows() const override { return !Maps.isEmpty(); }
    QStringList ChooseMaps() const override { return Maps; }
    std::optional<int> FocusedRegIndex() const override { return Focused; }
    std::vector<int> TopLevelRegIndexes() const override { return TopLevel; }
    bool Editing() const override { return EditorOpen; }
    void PostPendingEdit() override { Events << "post"; }
    void BeginBulk() override { Events << "begin"; }
    void EndBulk() override { Events << "end"; }
    void ShowStatus(const QString& text) override { Status = text; }
    void ShowLastReading(const QString& text) override { LastReading = text; }
    // A row index gives "row N"; an empty optional gives "rows", which a whole-map write is
    // expected to produce.
    void RowsChanged(std::optional<int> r) override
    {
        Events << (r ? QString("row %1").arg(*r) : QString("rows"));
    }
    void ReadingDone() override { Events << "done"; }
    void FocusGrid() override {}
    void EditAgain(int r) override { Events << QString("edit %1").arg(r); }
    // Clears the option as well as recording the call, so later Options() calls report logging
    // off. The logging test expects one such event and one warning over two failing polls.
    void AutoLoggingOff() override
    {
        Opts.AutoLogging = false;
        Events << "logging off";
    }
};

class RegEditSession : public TDeviceFixture
{
  protected:
    // Order matters here: the device fixture starts first, the queue is built over its master, and
    // the catalogue is loaded from the same text as both map list and register table. Only then is
    // the session built, holding pointers to all of them. The queue's check timer is stopped, so a
    // test sees what was queued through PendingKeys and runs jobs itself by calling the Queued_
    // methods.
    void startSession(const QByteArray& dat = kWordDat)
    {
        start(0);
        ConnectedSlaveAddress = 1;
        // The slave address is fixed at 1, and replies get a fixed 2000 ms timeout instead of an
        // adapted one.
        OptimalTimeout = false;
        FixedTimeout = 2000;
        queue = std::make_unique<TdmAccessQueue>(master.get());
        queue->tmrCheckQueue.stop();
        cat = std::make_unique<TdmMain>();
        cat->LoadMapListFromText(dat, false);
        cat->LoadFullRegisterTableFromText(dat, "rvdesk_0.dat");
        session = std::make_unique<TRegEditSession>(
            TRegEditContext{queue.get(), master.get(), cat.get(), appInfo.get(), tier}, host,
            nullptr, nullptr);
    }
    // Tears down in reverse of startSession. The session goes first since it holds pointers to the
    // queue and catalogue, the queue is shut down before it is destroyed, and the device fixture
    // goes last.
    void TearDown() override
    {
        session.reset();
        if (queue)
            queue->ShutdownQueue();
        queue.reset();
        cat.reset();
        TDeviceFixture::TearDown();
    }
    // Linear search by variable name. An unknown name records a failure and returns 0, which is a
    // valid row index, so the test goes on against row 0.
    int reg(const QString& varName)
    {
        for (const TModbusRegisterRow& r : cat->ModbusRegisters())
            if (r.VarName == varName)
                return r.RegIndex;
        ADD_FAILURE() << "no register " << varName.toStdString();
        return 0;
    }
    const TModbusRegisterRow& row(int regIndex)
    {
        // at() throws std::out_of_range for an index beyond the table.
        return cat->ModbusRegisters().at(std::size_t(regIndex));
    }
    // Counts request entries in the simulator's journal; tests clear the journal before an action
    // so the count belongs to that action alone.
    std::size_t requests() { return sim->Journal(TSimJournalEntry::TKind::Request).size(); }

    THost host;
    std::unique_ptr<TdmAccessQueue> queue;
    std::unique_ptr<TdmMain> cat;
    std::unique_ptr<TRegEditSession> session;
};

} // namespace

TEST_F(RegEditSession, AMapIsReadAsOneBlockAndEachRowDecodedInEitherByteOrder)
{
    startSession();
    host.Maps = {"Words"};
    // Registers 13001..13006 hold Source = 3 and Grand = 0x0100 0x0001, which is 16777217 when the
    // high word comes first. They also hold two words that the next line fills with the float
    // 12.5, and Chars = 0x4142.
    sim->SetRegisters(13001, {3, 0x0100, 0x0001, 0, 0, 0x4142});
    sim->WithDevice([](TSimDevice& d) { SimSetFloat(d.Registers(), 13004, 12.5f); });
    struct Case
    {
        bool reversed;
        double source;
        double grand;
        QString chars;
    };
    // Swapping the bytes of each word turns Source 0x0003 into 0x0300 = 768, and Chars 0x4142 from
    // "AB" into "BA".
    for (const Case& c : {Case{false, 3, 16777217, "AB"}, Case{true, 768, 16777217, "BA"}}) {
        host.Opts.ReverseByteOrder = c.reversed;
        host.Events.clear();
        sim->ClearJournal();
        session->GetAllData(false, true);
        // All four rows sit in 13001..13006, so one read request covers the whole map.
        EXPECT_EQ(requests(), 1u) << c.reversed;
        EXPECT_EQ(row(reg("Source")).DataValue, c.source) << c.reversed;
        EXPECT_EQ(row(reg("Chars")).DataValueText, c.chars) << c.reversed;
        // The row updates are bracketed by BeginBulk and EndBulk, and ReadingDone follows them.
        EXPECT_EQ(host.Events, QStringList({"begin", "end", "done"}));
        EXPECT_TRUE(host.LastReading.startsWith("Last polled: "));
    }
    host.Opts.ReverseByteOrder = false;
    session->GetAllData(false, true);
    EXPECT_EQ(row(reg("Grand")).DataValue, 16777217);
    EXPECT_EQ(row(reg("Scale")).DataValue, 12.5);

    // Get Datum reads the focused row only.
    sim->SetRegisters(13001, {9, 7});
    host.Focused = reg("Source");
    sim->ClearJournal();
    // 13001 and 13002 now hold 9 and 7, but only the focused Source is read. Grand keeps 16777217
    // from the earlier read, which shows the rest of the map was left alone.
    session->GetDatum(false, true);
    EXPECT_EQ(requests(), 1u);
    EXPECT_EQ(row(reg("Source")).DataValue, 9);
    EXPECT_EQ(row(reg("Grand")).DataValue, 16777217);
}

TEST_F(RegEditSession, AShortReplyChangesNoRowAndOnlyAnInteractiveReadShowsABox)
{
    startSession();
    // A master that hands on what arrived instead of raising on the count.
    master->RaiseOnReturnByteCount = false;
    host.Maps = {"Words"};
    // Only Source is set on the device, and this session never read it, so its DataValue starts
    // empty.
    sim->SetRegisters(13001, {3});
    struct Case
    {
        bool datum;
        bool interactive;
        std::size_t boxes;
    };
    const Case cases[] = {{false, false, 0}, {false, true, 1}, {true, false, 0}, {true, true, 1}};
    host.Focused = reg("Source");
    for (const Case& c : cases) {
        ui->boxes.clear();
        host.Status.clear();
        // A reply one register short of the request, injected anew before each call and cleared
        // after it.
        TSimFault fewer;
        fewer.Kind = TSimFault::TKind::FewerRegisters;
        fewer.Value = 1;
        sim->InjectFault(fewer);
        // Both a whole-map read and a single-row read report the shortfall in the status line; a
        // message box appears only when the last argument asks for an interactive read.
        if (c.datum)
            session->GetDatum(false, c.interactive);
        else
            EXPECT_EQ(session->GetMapData("Words", false, c.interactive), 0);
        sim->ClearFaults();
        EXPECT_EQ(host.Status, "Received fewer bytes than expected") << c.datum << c.interactive;
        EXPECT_EQ(ui->boxes.size(), c.boxes) << c.datum << c.interactive;
        // The partial reply changes no row, and with no successful read no last-reading time is
        // shown.
        EXPECT_FALSE(row(reg("Source")).DataValue.has_value());
        EXPECT_TRUE(host.LastReading.isEmpty());
    }
}

TEST_F(RegEditSession, PollingQueuesOnePollATickUntilItIsSwitchedOffOrTheEditorGoes)
{
    startSession();
    host.Maps = {"Words"};
    struct Case
    {
        bool polling;
        bool shutdown;
        QStringList queued;
        bool running;
    };
    const Case cases[] = {{true, false, {"ADVANCED;AUTOPOLL"}, true},
                          {false, false, {"ADVANCED;AUTOPOLL"}, false},
                          {true, true, {}, false}};
    // Each case starts from an empty queue and a running poll timer, then fires one tick by
    // calling the timer slot directly. With polling on, one AUTOPOLL job is queued and the timer
    // keeps running. With polling off, the tick still queues the poll but stops the timer. After
    // Shutdown nothing is queued and the timer stops.
    for (const Case& c : cases) {
        queue->FlushQueue();
        host.Opts.AutoPolling = c.polling;
        session->tmrPolling.start();
        if (c.shutdown)
            session->Shutdown();
        session->tmrPollingTimer();
        EXPECT_EQ(queue->PendingKeys(), c.queued) << c.polling << c.shutdown;
        EXPECT_EQ(session->tmrPolling.isActive(), c.running) << c.polling << c.shutdown;
    }
}

TEST_F(RegEditSession, SwitchingPollingOnReadsAtOnceAndAPollWaitsForAnOpenEditor)
{
    startSession();
    host.Maps = {"Words"};
    host.Opts.PollingSeconds = 7;
    TQueueArgument none;
    struct Case
    {
        bool polling;
        std::size_t reads;
        bool running;
    };
    // Switching polling on reads at once, with one request, and starts the timer; switching it off
    // reads nothing and stops it.
    for (const Case& c : {Case{true, 1, true}, Case{false, 0, false}}) {
        host.Opts.AutoPolling = c.polling;
        sim->ClearJournal();
        session->Queued_ToggleAutoPolling(none);
        EXPECT_EQ(requests(), c.reads) << c.polling;
        EXPECT_EQ(session->tmrPolling.isActive(), c.running) << c.polling;
    }
    // PollingSeconds 7 becomes a 7000 ms timer interval.
    EXPECT_EQ(session->tmrPolling.interval(), 7000);

    // A queued poll makes no request while an editor is open and one request otherwise; the value
    // columns end up unlocked either way.
    for (bool editing : {true, false}) {
        host.EditorOpen = editing;
        sim->ClearJournal();
        session->Queued_AutoPoll(none);
        EXPECT_EQ(requests(), editing ? 0u : 1u) << editing;
        EXPECT_FALSE(session->ValueColumnsLocked());
    }
}

TEST_F(RegEditSession, EachPollAddsOneDataLogLineAndAnUnwritableLogStopsLoggingOnce)
{
    startSession();
    host.Maps = {"Words"};
    host.TopLevel = {reg("Source"), reg("Scale")};
    host.Opts.AutoLogging = true;
    sim->SetRegisters(13001, {3});
    sim->WithDevice([](TSimDevice& d) { SimSetFloat(d.Registers(), 13004, 12.5f); });
    AutoLogFileName = path("logs/data.log");
    // The 1 after the timestamp in each polled line matches this slave address.
    ConnectedSlaveAddress = 1;
    session->PollOnce(false);
    session->PollOnce(false);
    session->LogReadingsToFile("tag, \"x\"");
    QFile f(AutoLogFileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split("\r\n");
    // Two poll lines, the tagged line, and the empty string after the final \r\n make four parts.
    ASSERT_EQ(lines.size(), 4);
    const QRegularExpression polled(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d,1,3,12\.5$)");
    EXPECT_TRUE(polled.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(polled.match(lines[1]).hasMatch()) << lines[1].toStdString();
    // The tag holds a comma and quotes, so it is written quoted with its inner quotes doubled,
    // followed by the same two values.
    EXPECT_TRUE(lines[2].endsWith(",\"tag, \"\"x\"\"\",3,12.5")) << lines[2].toStdString();

    // A file named plain makes plain/data.log impossible to create, so the following polls cannot
    // write their lines.
    writeFile("plain", "not a folder");
    AutoLogFileName = path("plain/data.log");
    appInfo->WriteBool("Advanced", "AutoLogging", true);
    // Two failing polls give one warning naming the file and one AutoLoggingOff call, and the
    // stored AutoLogging setting is turned off as well.
    session->PollOnce(false);
    session->PollOnce(false);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_TRUE(ui->boxes[0].request.text.contains(AutoLogFileName));
    EXPECT_TRUE(ui->boxes[0].request.text.endsWith("Auto Logging is switched off."));
    EXPECT_EQ(host.Events.count("logging off"), 1);
    EXPECT_FALSE(appInfo->ReadBool("Advanced", "AutoLogging", true));
}

TEST_F(RegEditSession, WritesOfLoggedRowsQueueUserEventsThatReachTheDeviceLog)
{
    startSession();
    host.Maps = {"Words"};
    sim->SetRegisters(13001, {3});
    sim->SetRegisters(33120, {1});
    // Both maps are read first, so every row holds a device value before it is edited and sent.
    session->GetAllData(false, true);
    session->GetMapData("Eeprom", false, true);
    struct Case
    {
        const char* map;
        const char* var;
        bool wholeMap;
        const char* queued;
        int address;
    };
    const Case cases[] = {
        {"Words", "Source", true, "ADVANCED;CREATEUSEREVENTSBYLIST", 13001},
        {"Words", "Source", false, "ADVANCED;CREATEUSEREVENT", 13001},
        {"Eeprom", "Factor Type", true, "ADVANCED;CREATEUSEREVENTSBYLIST", 33120}};
    // Each write uses a new value (11, 12, then 13), so the device register shows which write
    // reached it.
    int value = 10;
    for (const Case& c : cases) {
        queue->FlushQueue();
        host.Events.clear();
        const int r = reg(c.var);
        // PostEdit takes the text typed into the value column and leaves the row flagged as
        // changed until it is sent.
        ASSERT_TRUE(session->PostEdit(r, colDataValueWrapper, QString::number(++value)));
        EXPECT_TRUE(cat->GetChangedFlag(r));
        // A whole-map send queues one job for a list of user events and refreshes all rows; a
        // single-row send queues one event job and refreshes that row only.
        if (c.wholeMap)
            session->SendMapData(c.map, false, true);
        else
            session->SendDatum(session->PacketOf(r), true);
        EXPECT_EQ(sim->Register(c.address), value) << c.var;
        EXPECT_FALSE(cat->GetChangedFlag(r));
        EXPECT_EQ(queue->PendingKeys(), QStringList{c.queued}) << c.var;
        EXPECT_TRUE(host.Events.contains(c.wholeMap ? "rows" : QString("row %1").arg(r)));
        // The next write starts from what the device now holds.
        session->GetMapData(c.map, false, true);
    }
    EXPECT_TRUE(device().Violations.empty());

    // What the queue runs reaches the device's event log through the middle tier.
    tier->DownloadUserEvents();
    const int before = tier->FUserEvents.RecordCount();
    // Two records in one list and one single record give three new events. They carry the address
    // plus the old and new values of the writes above: 13001 from 3 to 11, 33120 from 1 to 13,
    // then 13001 from 11 to 12.
    TQueueArgument list = TQueueArgument::Owning(std::make_unique<std::vector<TChangeLogRecord>>(
        std::vector<TChangeLogRecord>{{0, 13001, 3, 11}, {0, 33120, 1, 13}}));
    session->Queued_CreateUserEventsByList(list);
    TQueueArgument one = TQueueArgument::Owning(
        std::make_unique<TChangeLogRecord>(TChangeLogRecord{0, 13001, 11, 12}));
    session->Queued_CreateUserEvent(one);
    tier->DownloadUserEvents();
    EXPECT_EQ(tier->FUserEvents.RecordCount(), before + 3);
}
