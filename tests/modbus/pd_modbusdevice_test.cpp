// The RV-500's own exchanges, end to end through a pseudo-terminal with the simulated device,
// checked against what the device received and at which rate.
#include "SimMaster.h"
#include "pd_modbusutils.h"
#include "sim_memory.h"
#include "sim_rv500.h"

#include <gtest/gtest.h>

namespace {
using K = TSimJournalEntry::TKind;
using F = TSimFault::TKind;

constexpr int kCmdReg = 20001;
constexpr int kConfigBlock = 32800;

class DeviceFunctions : public TSimMasterTest
{
};

// The response of a 12-register Express read whose registers are given.
QByteArray expressResponse(const std::array<int, 12>& regs)
{
    QByteArray frame = QByteArray::fromHex("FC0318");
    for (int r : regs) {
        frame.append(char(r >> 8));
        frame.append(char(r & 0xFF));
    }
    return AppendCrc16(frame);
}

} // namespace

TEST_F(DeviceFunctions, IdentificationIsReadAndDecoded)
{
    start(7);
    TSlaveIDInfo2 info;
    ASSERT_TRUE(master->ReadDeviceIdentification_BlockingWithTimeout(7, 32783, info, 500, 1));
    EXPECT_EQ(info.ProductCode, 64);
    EXPECT_EQ(DeviceTypeName(info.ProductCode), "RV-500");
    EXPECT_EQ(info.RegisterTableVersion, 0);
    EXPECT_EQ(info.FirmwareVersion, "1.23");
    EXPECT_EQ(info.ManufactureDate, "07-2009");
    EXPECT_EQ(info.SerialNo, "123456");
    EXPECT_EQ(master->Timeout(), 300);
    EXPECT_EQ(master->Retries(), 0);

    // A foreign device answers just the same; judging the type is the caller's business.
    sim->SetRegisters(32783, {99});
    ASSERT_TRUE(master->ReadDeviceIdentification_Blocking(7, 32783, info));
    EXPECT_EQ(DeviceTypeName(info.ProductCode), "<Invalid ID>");
}

TEST_F(DeviceFunctions, ExpressConnectFindsTheDeviceOnNode252AtEveryRate)
{
    for (const int rate : BaudRateTable) {
        SCOPED_TRACE(rate);
        start(17, rate);
        master->SetBaud(19200);
        master->SetPreamble(kExpressPreamble);
        master->SetSendPreamble(true);
        TExpressInfo info;
        ASSERT_TRUE(master->ExpressConnectAuto_BlockingWithTimeout(kExpressNode, 9600, kConfigBlock,
                                                                   &info, 2000, 0));
        EXPECT_EQ(info.DeviceType, 64);
        EXPECT_EQ(info.SlaveAddress, 17);
        EXPECT_EQ(BaudRateTable[size_t(info.BaudIndex)], rate);
        EXPECT_EQ(info.BusDelay, 10);
        EXPECT_EQ(master->Baud(), 19200) << "the master is back at its own rate";
        EXPECT_EQ(master->Port()->ModbusPortState(), mpIdle);

        // Ten probes from the fastest rate down; the device heard the one at its own rate,
        // behind the preamble, and answered at the Express response rate.
        const auto heard = journal(K::Request);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].Baud, rate);
        EXPECT_EQ(journal(K::WrongBaud).size() + journal(K::Unheard).size(), 9u);
        const auto probes = device().ExpressProbes;
        ASSERT_EQ(probes.size(), 1u);
        EXPECT_EQ(probes[0].Preamble, QByteArray::fromHex("FC"));
        const auto replies = journal(K::Reply);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].Baud, 9600);
    }
}

TEST_F(DeviceFunctions, AnExpressAnswerNamingNoUsableDeviceIsABadReply)
{
    struct Case
    {
        const char* name;
        std::optional<int> address, baudIndex;
    } const cases[] = {
        {"broadcast address", 0, std::nullopt},
        {"Express node as address", 252, std::nullopt},
        {"baud index past the table", std::nullopt, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(5);
        sim->WithDevice([&](TSimDevice& d) {
            d.Rv500.ReportedAddress = c.address;
            d.Rv500.ReportedBaudIndex = c.baudIndex;
        });
        TExpressInfo info;
        EXPECT_THROW(master->ExpressConnect_BlockingWithTimeout(kExpressNode, 9600, 9600,
                                                                kConfigBlock, &info, 1000, 0),
                     EBadDeviceReply);
        EXPECT_EQ(info, TExpressInfo{}) << "nothing of the bad answer is handed on";
        master->RaiseOnTimeout = false;
        EXPECT_FALSE(
            master->ExpressConnect_Blocking(kExpressNode, 9600, 9600, kConfigBlock, &info));
        EXPECT_EQ(master->Port()->ModbusPortState(), mpIdle);
    }
}

TEST_F(DeviceFunctions, ExpressInfoComesFromItsRegisters)
{
    TpdModbus m(std::make_unique<TdmPortBase>());
    struct Case
    {
        int busDelayRegister, expectedMs;
    } const cases[] = {{3, 30}, {300, 3000}, {0, 0}};
    for (const Case& c : cases) {
        TExpressInfo info;
        m.ExtractExpressInfo(
            info, expressResponse({128, 0, 0, 0, 0, 0, 0, 1, 0, 44, 7, c.busDelayRegister}));
        EXPECT_EQ(info, (TExpressInfo{128, 44, 7, c.expectedMs, 1}));
    }
}

TEST_F(DeviceFunctions, ABaudTestListensAtTheRateUnderTestAndLeavesTheMasterWhereItWas)
{
    start();
    ASSERT_TRUE(master->TestBaudRateWithTimeout(1, kCmdReg, kCmdTestBaudRate, 8, 57600, 500, 2));
    EXPECT_EQ(master->Baud(), 9600);
    EXPECT_EQ(master->Retries(), 0);
    EXPECT_EQ(master->Timeout(), 300);
    ASSERT_EQ(journal(K::Request).size(), 1u);
    EXPECT_EQ(journal(K::Request)[0].Baud, 9600);
    EXPECT_EQ(journal(K::Reply)[0].Baud, 57600);
    EXPECT_EQ(deviceBaud(), 9600) << "a test does not move the device";

    // A silent device: every attempt goes out once, False without an exception.
    sim->ClearJournal();
    sim->InjectFault({F::Silence, -1});
    master->SetRetries(2);
    EXPECT_FALSE(master->TestBaudRate(1, kCmdReg, kCmdTestBaudRate, 9, 115200));
    EXPECT_EQ(journal(K::Request).size(), 3u);
    EXPECT_EQ(master->Baud(), 9600);
    EXPECT_EQ(master->Retries(), 2);
}

TEST_F(DeviceFunctions, ASessionMovesTheLinkAndEndsWhenClosedOrLeftIdle)
{
    start();
    // Equal rates: nothing is sent.
    EXPECT_TRUE(master->OpenBaudRateSession(1, kCmdReg, kCmdOpenBaudSession, 5, 9600, 9600));
    EXPECT_TRUE(sim->Journal().empty());

    // 9600 -> 57600: the command at each rate, the answer at the new one, and the master stays.
    ASSERT_TRUE(master->OpenBaudRateSessionWithTimeout(1, kCmdReg, kCmdOpenBaudSession, 8, 9600,
                                                       57600, 500, 0));
    // The device heard the first and answered it; the second came while it was answering.
    const auto heard = journal(K::Request);
    const auto unheard = journal(K::Unheard);
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_EQ(unheard.size(), 1u);
    EXPECT_EQ(heard[0].Baud, 9600);
    EXPECT_EQ(unheard[0].Baud, 57600);
    EXPECT_EQ(heard[0].Bytes, AppendCrc16(QByteArray::fromHex("01104E210002"
                                                              "04EA610008")));
    EXPECT_EQ(unheard[0].Bytes, heard[0].Bytes);
    EXPECT_EQ(master->Baud(), 57600);
    EXPECT_EQ(deviceBaud(), 57600);
    TRzIntegerListExt list;
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, kConfigBlock, 1, &list));

    ASSERT_TRUE(master->CloseBaudRateSession(1, kCmdReg, kCmdCloseBaudSession, 9600, 57600));
    EXPECT_EQ(master->Baud(), 9600);
    EXPECT_EQ(deviceBaud(), 9600);

    // Left idle, the device falls back to its configured rate.
    sim->WithDevice([](TSimDevice& d) { d.Rv500.SessionInactivityMs = 100; });
    ASSERT_TRUE(master->OpenBaudRateSession(1, kCmdReg, kCmdOpenBaudSession, 7, 9600, 38400));
    Wait::Sleep(200);
    EXPECT_THROW(master->ReadRegisters_Blocking(1, kConfigBlock, 1, &list), EModbusTimeout);
    master->SetBaud(9600);
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, kConfigBlock, 1, &list));
}

TEST_F(DeviceFunctions, ASessionThatIsNotAnsweredPutsTheMasterBack)
{
    start();
    sim->InjectFault({F::Silence, -1});
    master->SetRetries(1);
    EXPECT_FALSE(master->OpenBaudRateSession(1, kCmdReg, kCmdOpenBaudSession, 9, 9600, 115200));
    EXPECT_EQ(journal(K::Request).size() + journal(K::WrongBaud).size(), 4u) << "two attempts";
    EXPECT_EQ(master->Baud(), 9600);
    EXPECT_EQ(master->Retries(), 1);
}

TEST_F(DeviceFunctions, TheAutomaticCloseReachesADeviceInASessionAtAnyRate)
{
    start(3);
    ASSERT_TRUE(master->OpenBaudRateSession(3, kCmdReg, kCmdOpenBaudSession, 7, 9600, 38400));
    sim->ClearJournal();
    master->SetBaud(4800);
    master->CloseSessionAuto(kExpressNode, kCmdReg, kCmdCloseBaudSession);
    EXPECT_EQ(master->Baud(), 4800);
    EXPECT_EQ(master->Port()->ModbusPortState(), mpIdle);
    EXPECT_TRUE(WaitForSim([&] { return deviceBaud() == 9600; }));
    EXPECT_TRUE(WaitForSim(
        [&] { return journal(K::Request).size() + journal(K::WrongBaud).size() == 10; }));
    EXPECT_TRUE(journal(K::Reply).empty()) << "the Express node is never answered";
    const auto commands = device().Commands;
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().Word, kCmdCloseBaudSession);
}

TEST_F(DeviceFunctions, DefaultsAreAnsweredAtTheirOwnRate)
{
    start(1, 19200);
    ASSERT_TRUE(
        master->LoadDefaultConfigWithTimeout(1, kCmdReg, kCmdLoadDefaultConfig, 9600, 500, 0));
    EXPECT_EQ(master->Baud(), 19200);
    EXPECT_EQ(device().DefaultLoads, 1);
    EXPECT_EQ(device().ConfiguredBaud, 9600);
    // The device held its answer back until the line had been quiet a while at 9600: a delay
    // of its own, which an answer at the rate of the request never has.
    const qint64 held = sim->QuietLineWaitUs();
    EXPECT_GT(held, 0);
    master->SetBaud(9600);
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, kConfigBlock, 1, nullptr));
    EXPECT_EQ(sim->QuietLineWaitUs(), held);

    EXPECT_TRUE(master->LoadDefaultConfigNoResponse(1, kCmdReg, kCmdLoadDefaultConfig, 50));
    EXPECT_TRUE(WaitForSim([&] { return device().DefaultLoads == 2; }));
    EXPECT_EQ(master->Port()->ModbusPortState(), mpIdle);
}

// The defaults move the link to node 1 at 9600 baud with low power and a 10 ms bus delay, in the
// registers, in the configuration image a reset reloads, and in the Express block; every other
// setting stays.
TEST_F(DeviceFunctions, DefaultsSetTheLinkSettingsAndNothingElse)
{
    for (const int version : {0, 1}) {
        SCOPED_TRACE(version);
        start(5, 115200, version);
        const int power = SimRamAddress(version, kSimPowerModeRegister);
        sim->WithDevice([&](TSimDevice& d) {
            d.Rv500.PowerMode = 0;
            d.Rv500.BusDelayTens = 4;
            // Power mode, sample period, address, baud index, bus delay, time-out, contract hour.
            d.Registers().Fill(power, {0, 3, 5, 9, 4, 12, 8});
            SimSaveSettings(d, power, 7);
        });
        ASSERT_TRUE(master->LoadDefaultConfigWithTimeout(5, SimCommandRegister(version),
                                                         kCmdLoadDefaultConfig, 9600, 500, 0));
        int address = 0;
        sim->WithDevice([&](TSimDevice& d) { address = d.SlaveAddress; });
        EXPECT_EQ(address, 1);
        EXPECT_EQ(deviceBaud(), 9600);

        master->SetBaud(9600);
        const auto words = [&](int start, int count) {
            TRzIntegerListExt bytes;
            EXPECT_TRUE(master->ReadRegisters_Blocking(1, start, count, &bytes));
            std::vector<int> w;
            for (int i = 0; i + 1 < bytes.Count(); i += 2)
                w.push_back(bytes[i] << 8 | bytes[i + 1]);
            return w;
        };
        EXPECT_EQ(words(power, 7), (std::vector<int>{1, 3, 1, 5, 1, 12, 8}));
        // The image (system block from word 0) holds the same, and the Express block tells it.
        EXPECT_EQ(words(kSimConfigImageStart + 7, 7), (std::vector<int>{1, 3, 1, 5, 1, 12, 8}));
    }
}

TEST_F(DeviceFunctions, EEPROMPagesGoBehindTheGuardWord)
{
    start();
    TRzIntegerListExt bytes;
    for (int i = 0; i < 70; ++i)
        AddWordBE(bytes, std::uint16_t(1000 + i));
    std::vector<std::array<int, 3>> progress;
    const TListener listener =
        master->OnProgress.Listen([&](QObject*, int seg, int total, int done) {
            progress.push_back({seg, total, done});
        });
    master->SetPresendDelay(3);
    ASSERT_TRUE(master->PresetEEPROMRegistersPaged(1, kConfigBlock, 70, kConfigBlock, 32, kCmdReg,
                                                   EEPROMGuardWord, bytes, 100));
    EXPECT_EQ(master->PresendDelay(), 3u);
    EXPECT_EQ(progress, (std::vector<std::array<int, 3>>{{32, 70, 32}, {32, 70, 64}, {6, 70, 70}}));
    EXPECT_TRUE(device().Violations.empty());
    EXPECT_EQ(sim->Register(kConfigBlock + 69), 1069);

    // Guard, page, guard, page, guard, page; each page at least 75 ms after its guard.
    const auto heard = journal(K::Request);
    ASSERT_EQ(heard.size(), 6u);
    const int pageSizes[] = {32, 32, 6};
    for (int p = 0; p < 3; ++p) {
        const QByteArray guard = heard[size_t(2 * p)].Bytes;
        const QByteArray page = heard[size_t(2 * p + 1)].Bytes;
        EXPECT_EQ(guard.mid(1, 5), QByteArray::fromHex("104E210001"));
        EXPECT_EQ(guard.mid(7, 2), QByteArray::fromHex("5A3C"));
        EXPECT_EQ(std::uint8_t(page[5]), pageSizes[p]);
        EXPECT_GE(heard[size_t(2 * p + 1)].TimeUs - heard[size_t(2 * p)].TimeUs, 75000);
    }
}

TEST_F(DeviceFunctions, AFailingPageStopsThePagedWriteAndAnUnguardedWriteIsRefused)
{
    start();
    sim->WithDevice([](TSimDevice& d) {
        d.AddWriteHook([](TSimDevice&, const TSimRequest&, int start,
                          const std::vector<std::uint16_t>&) -> std::optional<TSimReply> {
            if (start == 32832)
                return TSimReply::Exception(0x10, 4);
            return std::nullopt;
        });
    });
    master->RaiseOnTimeout = master->RaiseOnShortResponse = master->RaiseOnByteCount =
        master->RaiseOnReturnByteCount = master->RaiseOnCRCError = false;
    TRzIntegerListExt bytes;
    for (int i = 0; i < 70; ++i)
        AddWordBE(bytes, 0x1111);
    EXPECT_FALSE(master->PresetEEPROMRegistersPaged(1, kConfigBlock, 70, kConfigBlock, 32, kCmdReg,
                                                    EEPROMGuardWord, bytes, 0));
    EXPECT_EQ(sim->Register(kConfigBlock + 31), 0x1111);
    EXPECT_EQ(sim->Register(kConfigBlock + 32), 0);
    EXPECT_EQ(journal(K::Request).size(), 4u) << "nothing after the failed page";
    EXPECT_THROW(master->PresetEEPROMRegistersPaged(1, kConfigBlock, 71, kConfigBlock, 32, kCmdReg,
                                                    EEPROMGuardWord, bytes, 0),
                 Exception)
        << "two byte entries per register";

    // A plain preset into the EEPROM, without the guard word, is refused and recorded.
    EXPECT_FALSE(master->PresetRegisters_Blocking(1, 32900, 1, {0, 1}));
    ASSERT_EQ(device().Violations.size(), 1u);
    EXPECT_EQ(device().Violations[0].Start, 32900);
}

TEST_F(DeviceFunctions, AnAbortEndsALongPresendDelayBeforeAnythingGoesOut)
{
    start();
    master->SetPresendDelay(60000); // the most a user can set is a minute
    const size_t before = sim->Journal(TSimJournalEntry::TKind::Request).size();
    QTimer::singleShot(100, [&] { master->ImmediateAbort(); });
    TRzIntegerListExt list;
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(master->ReadRegisters_Blocking(1, 0, 2, &list), EModbusAbort);
    EXPECT_LT(clock.elapsed(), 30000) << "the delay did not run out";
    EXPECT_EQ(sim->Journal(TSimJournalEntry::TKind::Request).size(), before) << "nothing was sent";
    master->ClearAbortFlags();
    master->SetPresendDelay(5);
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 0, 2, &list)) << "the next request runs";
}
