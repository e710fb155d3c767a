// The baud-rate search against the simulated RV-500 on a pseudo-terminal.
#include "ScriptedUi.h"
#include "SimMaster.h"
#include "Trace.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "pd_baudsearch.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Plays the sounds into a list and lets a test act at a chosen one.
class TSoundUi : public TScriptedUi
{
  public:
    std::function<void(const QString&)> OnSound;
    void PlaySound(const QString& name) override
    {
        TScriptedUi::PlaySound(name);
        if (OnSound)
            OnSound(name);
    }
};

class BaudSearch : public TSimMasterTest
{
  protected:
    TSoundUi* ui = nullptr;
    std::unique_ptr<IUiService> previousUi;
    TWaitBox2aDialog wait;
    QStringList traces;
    int sink = 0;

    void SetUp() override
    {
        auto owned = std::make_unique<TSoundUi>();
        ui = owned.get();
        previousUi = SetUiService(std::move(owned));
        sink = Trace::AddSink([this](const QString& line) { traces << line; });
    }
    void TearDown() override
    {
        Trace::RemoveSink(sink);
        SetUiService(std::move(previousUi));
        TSimMasterTest::TearDown();
    }
    // The device at 9600 baud whose line carries at most maxBaud.
    TBaudSearchLink startDevice(int maxBaud)
    {
        start(1, 9600);
        sim->WithDevice([&](TSimDevice& d) { d.Rv500.MaxBaud = maxBaud; });
        TBaudSearchLink link;
        link.Node = 1;
        link.CommandRegister = SimCommandRegister(0);
        link.DeviceBaud = 9600;
        link.OptimalTimeout = false;
        link.FixedTimeout = 300;
        return link;
    }
    // The command words the device heard, each with the rate it came at ("60000@9600").
    QStringList commands()
    {
        QStringList words;
        for (const TSimCommand& c : device().Commands)
            words << QStringLiteral("%1@%2").arg(c.Word).arg(c.Baud);
        return words;
    }
    bool traced(const QString& text) const
    {
        return std::any_of(traces.begin(), traces.end(),
                           [&](const QString& l) { return l.endsWith(text); });
    }
};

} // namespace

TEST_F(BaudSearch, FindsTheFastestRateTheDeviceSustainsAndLeavesItAtItsOwn)
{
    TBaudSearchLink link = startDevice(38400);
    TBaudSearchOptions options{QStringLiteral("NegotiateBestBaudRate"), true, true};
    QStringList boxLines;
    ui->OnSound = [&](const QString&) {
        boxLines << wait.WaitMessage() + " / " + wait.WaitMessage2()
                 << (wait.ShowCancel() ? "cancel shown" : "no cancel");
    };
    EXPECT_EQ(SearchBestBaudRate(*master, wait, link, options), 38400);
    EXPECT_EQ(ui->sounds, (std::vector<QString>{"wavCommFail", "wavCommFail", "wavGetData"}));
    EXPECT_EQ(boxLines,
              (QStringList{"Negotiating best baud rate / 115200 baud - fail", "cancel shown",
                           "Negotiating best baud rate / 57600 baud - fail", "cancel shown",
                           "Negotiating best baud rate / 38400 baud - OK", "cancel shown"}));
    EXPECT_FALSE(wait.IsShown());
    EXPECT_FALSE(wait.ShowCancel());
    EXPECT_EQ(wait.Title(), "Auto-Negotiate Baud Rate");
    // The session close broadcast first, then a test at each rate, the session at the one that
    // answered (opened and closed at both rates), and the device is back at its own rate.
    // A session exchange that is answered after its first frame sends no second one.
    EXPECT_EQ(commands(), (QStringList{"60002@9600", "60000@9600", "60000@9600", "60000@9600",
                                       "60001@9600", "60002@38400"}));
    EXPECT_EQ(device().Commands.front().Node, 252);
    EXPECT_EQ(deviceBaud(), 9600);
    EXPECT_FALSE(device().InSession);
    EXPECT_EQ(master->Baud(), 9600);
    for (const char* line : {"> Trying 115200 baud", "> Trying 38400 baud",
                             "> Test read 100 registers - 3", "> iTestBaudCode: 7"})
        EXPECT_TRUE(traced(line)) << line;
}

TEST_F(BaudSearch, TheWelcomeScreenFormMarksItsDispatchLogAndSendsNoBroadcast)
{
    TBaudSearchLink link = startDevice(115200);
    writeFile("debug.key", "-DISPATCHLOGGING\n");
    TAppInfo info(path("rvdesk"), tmp.path());
    AppInfo = &info;
    master->Port()->comModbus().DispatchLog().FileName = path("APRO.LOG");
    const int found = SearchBestBaudRate(*master, wait, link, TBaudSearchOptions{});
    AppInfo = nullptr;
    EXPECT_EQ(found, 115200);
    EXPECT_EQ(commands(), (QStringList{"60000@9600", "60001@9600", "60002@115200"}));
    const QByteArray log = readFile("APRO.LOG");
    EXPECT_TRUE(log.contains("+++ AutoNegotiateBestBaudRate +++")) << log.constData();
    EXPECT_TRUE(log.contains("+++ End AutoNegotiateBestBaudRate +++"));
    EXPECT_LT(log.indexOf("+++ AutoNegotiateBestBaudRate +++"),
              log.indexOf("+++ End AutoNegotiateBestBaudRate +++"));
}

TEST_F(BaudSearch, CancelEndsTheSearchAndStillClosesAnOpenSession)
{
    // Cancelled between the rates.
    TBaudSearchLink link = startDevice(19200);
    ui->OnSound = [&](const QString&) { wait.Cancelled = true; };
    EXPECT_EQ(SearchBestBaudRate(*master, wait, link, {}), kBaudSearchCancelled);
    EXPECT_EQ(commands(), (QStringList{"60000@9600"}));

    // Cancelled while the session is open: the reads stop and the session is closed.
    ui->OnSound = nullptr;
    const int traceSink = Trace::AddSink([&](const QString& line) {
        if (line.endsWith("> Test read 100 registers - 1"))
            wait.Cancelled = true;
    });
    link = startDevice(115200);
    const int result = SearchBestBaudRate(*master, wait, link, {});
    Trace::RemoveSink(traceSink);
    EXPECT_EQ(result, kBaudSearchCancelled);
    EXPECT_EQ(commands(), (QStringList{"60000@9600", "60001@9600", "60002@115200"}));
    EXPECT_FALSE(traced("> Test read 100 registers - 2"));
    EXPECT_EQ(deviceBaud(), 9600);
    EXPECT_FALSE(device().InSession);
}

TEST_F(BaudSearch, ADeviceThatAnswersAtNoRateFailsTheSearch)
{
    TBaudSearchLink link = startDevice(0);
    link.FixedTimeout = 50;
    EXPECT_EQ(SearchBestBaudRate(*master, wait, link, {}), kBaudSearchFailed);
    EXPECT_EQ(commands().size(), 10) << "one test at every rate, no session";
    EXPECT_EQ(std::count(ui->sounds.begin(), ui->sounds.end(), "wavCommFail"), 10);
    EXPECT_TRUE(traced("> iTestBaudCode: -1"));
}

// The rv500sim command, a process of its own, cannot learn a frame's rate from the program's
// port: it reads the line's settings. Made to read late, after the program has already put its
// port to the rate under test, it still takes each request at the rate it was sent with, so
// both searches find its best rate.
TEST_F(BaudSearch, TheStandaloneDeviceReadingLateIsStillFoundAtItsBestRate)
{
    const TBaudSearchOptions searches[] = {
        {QStringLiteral("AutoNegotiateBestBaudRate"), false, false},
        {QStringLiteral("NegotiateBestBaudRate"), true, true},
    };
    for (const TBaudSearchOptions& options : searches) {
        SCOPED_TRACE(options.Name.toStdString());
        QProcess proc;
        proc.start(QStringLiteral(RV500SIM_PATH), {QStringLiteral("--late-read"), "20"});
        ASSERT_TRUE(proc.waitForReadyRead(5000));
        const QString devicePath = QString::fromLocal8Bit(proc.readLine()).trimmed();
        writeFile("rv.ini", "[COM Ports]\nCOM9=" + devicePath.toUtf8() + "\n");
        master = std::make_unique<TpdModbus>();
        master->Port()->comModbus().SetPortMap(std::make_shared<TComPortMap>(
            path("rv.ini"), [] { return std::vector<TSystemPort>{}; }));
        master->SetComPort(9);
        master->SetBaud(9600);
        master->SetTimeout(1500);
        master->SetRetries(0);
        master->SetOpenPortRetries(5);
        TBaudSearchLink link;
        link.Node = 1;
        link.CommandRegister = SimCommandRegister(0);
        link.OptimalTimeout = false;
        link.FixedTimeout = 1500;
        EXPECT_EQ(SearchBestBaudRate(*master, wait, link, options), 115200);
        // The device is back at its own rate, and still deaf to another.
        EXPECT_EQ(master->Baud(), 9600);
        EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
        master->SetBaud(19200);
        master->RaiseOnTimeout = true;
        EXPECT_THROW(master->ReadRegisters_Blocking(1, 100, 1, nullptr), EModbusTimeout);
        master.reset();
        proc.terminate();
        EXPECT_TRUE(proc.waitForFinished(5000));
    }
}
