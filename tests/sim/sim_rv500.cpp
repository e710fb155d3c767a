#include "sim_rv500.h"

#include "pd_modbusdevice.h"
#include "sim_device.h"
#include "sim_memory.h"

#include <array>
#include <utility>

namespace {

// The device's own list of rates, by baud index.
constexpr std::array<int, 10> kRates = {300,  600,   1200,  2400,  4800,
                                        9600, 19200, 38400, 57600, 115200};

int rateIndex(int baud)
{
    for (size_t i = 0; i < kRates.size(); ++i)
        if (kRates[i] == baud)
            return int(i);
    return -1;
}

int word(const QByteArray& pdu, int at)
{
    return std::uint8_t(pdu[at]) << 8 | std::uint8_t(pdu[at + 1]);
}

TSimReply echo(const TSimRequest& request, int baud)
{
    TSimReply reply = TSimReply::Data(request.Pdu.left(5));
    reply.Baud = baud;
    return reply;
}

void endSession(TSimDevice& device)
{
    device.ListenBaud = device.Rv500.ConfiguredBaud;
    device.Rv500.InSession = false;
}

TSimReply readBlock(TSimDevice& device, const TSimRequest& request)
{
    const int start = word(request.Pdu, 1);
    const int count = word(request.Pdu, 3);
    if (count < 1 || count > 125)
        return TSimReply::Exception(0x03, kIllegalDataValue);
    QByteArray pdu;
    pdu.append(char(0x03));
    pdu.append(char(2 * count));
    for (int i = 0; i < count; ++i) {
        const std::uint16_t v = device.Registers().Get(start + i);
        pdu.append(char(v >> 8));
        pdu.append(char(v & 0xFF));
    }
    return TSimReply::Data(pdu);
}

// The Express block always tells the device's present address, configured rate, power mode and
// bus delay.
void refreshIdentity(TSimDevice& device)
{
    const TSimRv500& s = device.Rv500;
    TSimRegisterSpace& r = device.Registers();
    r.Set(kSimConfigBlockRegister + 7, s.PowerMode);
    r.Set(kSimConfigBlockRegister + 9,
          std::uint16_t(s.ReportedAddress.value_or(device.SlaveAddress)));
    r.Set(kSimConfigBlockRegister + 10,
          std::uint16_t(s.ReportedBaudIndex.value_or(rateIndex(s.ConfiguredBaud))));
    r.Set(kSimConfigBlockRegister + 11, s.BusDelayTens);
}

// The device runs with the power mode and bus delay last written, to its settings in RAM or to
// their words in the configuration image, and its Express block reports them.
void takeLinkSettings(TSimDevice& device, int start, int count)
{
    TSimRv500& s = device.Rv500;
    const TSimRegisterSpace& r = device.Registers();
    const auto take = [&](int ver0, int imageWord, std::uint16_t& setting) {
        for (const int address : {SimRamAddress(device.RegisterTableVersion, ver0),
                                  kSimConfigBlockRegister + imageWord})
            if (start <= address && address < start + count)
                setting = r.Get(address);
    };
    take(kSimPowerModeRegister, 7, s.PowerMode);
    take(kSimBusDelayRegister, 11, s.BusDelayTens);
}

// The factory defaults of the link settings: node 1 at 9600 baud, low power, a bus delay of 10 ms.
// They take effect once the command is answered (the answer repeats the request's address);
// every other setting stays as it was.
void loadDefaults(TSimDevice& device)
{
    TSimRv500& s = device.Rv500;
    device.SlaveAddress = 1;
    s.ConfiguredBaud = kDefaultConfigBaud;
    s.PowerMode = 1;
    s.BusDelayTens = 1;
    const std::pair<int, std::uint16_t> settings[] = {
        {kSimPowerModeRegister, s.PowerMode},
        {kSimPortAddressRegister, 1},
        {kSimPortAddressRegister + 1, std::uint16_t(rateIndex(kDefaultConfigBaud))},
        {kSimBusDelayRegister, s.BusDelayTens},
    };
    for (const auto& [ver0, value] : settings) {
        const int ram = SimRamAddress(device.RegisterTableVersion, ver0);
        device.Registers().Set(ram, value);
        SimSaveSettings(device, ram, 1);
    }
}

std::optional<TSimReply> command(TSimDevice& device, const TSimRequest& request, int count)
{
    TSimRv500& s = device.Rv500;
    const std::uint16_t cmd = std::uint16_t(word(request.Pdu, 6));
    s.Commands.push_back({cmd, request.Node, request.Baud, request.TimeMs});
    const auto answer = [&](int baud) -> std::optional<TSimReply> { return echo(request, baud); };
    auto indexArg = [&]() -> int { return count >= 2 ? word(request.Pdu, 8) : -1; };
    if (cmd == s.GuardWord) {
        s.GuardArmed = true;
        return std::nullopt; // stored and answered like any write
    }
    s.GuardArmed = false;
    switch (cmd) {
    case kCmdTestBaudRate: {
        const int index = indexArg();
        if (index < 0 || index >= int(kRates.size()))
            return TSimReply::Exception(0x10, kIllegalDataValue);
        if (kRates[size_t(index)] > s.MaxBaud)
            return TSimReply::Silent();
        return answer(kRates[size_t(index)]);
    }
    case kCmdOpenBaudSession: {
        const int index = indexArg();
        if (index < 0 || index >= int(kRates.size()))
            return TSimReply::Exception(0x10, kIllegalDataValue);
        if (kRates[size_t(index)] > s.MaxBaud)
            return TSimReply::Silent();
        device.ListenBaud = kRates[size_t(index)];
        s.InSession = device.ListenBaud != s.ConfiguredBaud;
        s.LastActivityMs = request.TimeMs;
        return answer(device.ListenBaud);
    }
    case kCmdCloseBaudSession:
        endSession(device);
        return answer(device.ListenBaud);
    case kCmdLoadDefaultConfig:
        ++s.DefaultLoads;
        loadDefaults(device);
        endSession(device);
        return answer(kDefaultConfigBaud);
    case kCmdResetFlowTotal:
        ++s.FlowTotalResets;
        return answer(device.ListenBaud);
    case kCmdResetDevice:
        // The device restarts: nothing is answered until it is up again, at its configured rate.
        ++s.Resets;
        SimReloadSettings(device);
        s.SilentUntilMs = request.TimeMs + s.ResetSilenceMs;
        endSession(device);
        return TSimReply::Silent();
    default:
        return std::nullopt;
    }
}

// Port 0's address and rate, when a write sets them: they take effect once the write is
// answered, so the answer still leaves from the old address (the reply repeats the request's
// address) at the old rate. A value the device cannot take is refused and changes nothing.
std::optional<TSimReply> portSettings(TSimDevice& device, const TSimRequest& request, int start,
                                      int count)
{
    const int addressRegister = SimRamAddress(device.RegisterTableVersion, kSimPortAddressRegister);
    const int baudRegister = addressRegister + 1;
    const bool address = start <= addressRegister && addressRegister < start + count;
    const bool baud = start <= baudRegister && baudRegister < start + count;
    if ((!address && !baud) || request.Pdu.size() != 6 + 2 * count)
        return std::nullopt;
    const auto value = [&](int reg) { return word(request.Pdu, 6 + 2 * (reg - start)); };
    if (address && (value(addressRegister) < 1 || value(addressRegister) == kExpressNode ||
                    value(addressRegister) == kExpressNodeA16))
        return TSimReply::Exception(0x10, kIllegalDataValue);
    if (baud && (value(baudRegister) >= int(kRates.size())))
        return TSimReply::Exception(0x10, kIllegalDataValue);
    for (int i = 0; i < count; ++i)
        device.Registers().Set(start + i, std::uint16_t(word(request.Pdu, 6 + 2 * i)));
    TSimRv500& s = device.Rv500;
    const int answerBaud = device.ListenBaud;
    if (address)
        device.SlaveAddress = value(addressRegister);
    if (baud) {
        s.ConfiguredBaud = kRates[size_t(value(baudRegister))];
        if (!s.InSession)
            device.ListenBaud = s.ConfiguredBaud;
    }
    TSimReply reply = echo(request, answerBaud);
    if (answerBaud == device.ListenBaud)
        reply.Baud = 0;
    return reply;
}

} // namespace

int SimCommandRegister(int registerTableVersion)
{
    return registerTableVersion == 1 ? 70 : 20001;
}

bool SimIsExpressProbe(const TSimRequest& request)
{
    return request.Node == kExpressNode && request.Function == 0x03;
}

int SimExpressCopyBaud(int copy)
{
    static_assert(kSimExpressCopies == int(kRates.size()));
    return copy >= 0 && copy < kSimExpressCopies ? kRates[kRates.size() - 1 - size_t(copy)] : 0;
}

void InstallRv500(TSimDevice& device)
{
    device.ExtraNodes.push_back(kExpressNode);
    device.AcceptedPreambles.push_back(kExpressPreamble);
    for (int version : {0, 1}) {
        // Product code 64, firmware 1.23, made July 2009, sold November 2010, serial 123456.
        device.Registers(version).Fill(kSimDeviceIdRegister,
                                       {64, std::uint16_t(version), 123, 709, 1110, 1, 57920});
        device.Registers(version).Set(kSimConfigBlockRegister, 64);
    }
    device.AddReadHook([](TSimDevice& d, int, int) { refreshIdentity(d); });
}

void Rv500Advance(TSimDevice& device, std::int64_t nowMs)
{
    TSimRv500& s = device.Rv500;
    if (s.InSession && nowMs - s.LastActivityMs > s.SessionInactivityMs)
        endSession(device);
}

std::optional<TSimReply> Rv500Execute(TSimDevice& device, const TSimRequest& request)
{
    TSimRv500& s = device.Rv500;
    if (request.TimeMs < s.SilentUntilMs)
        return TSimReply::Silent();
    s.LastActivityMs = request.TimeMs;
    if (request.Function == 0x03) {
        if (request.Node != kExpressNode)
            return std::nullopt;
        s.ExpressProbes.push_back({request.Baud, request.Preamble, request.TimeMs});
        refreshIdentity(device);
        TSimReply reply = readBlock(device, request);
        reply.Baud = s.ExpressResponseBaud;
        return reply;
    }
    if (request.Function != 0x10 || request.Pdu.size() < 8)
        return std::nullopt;
    const int start = word(request.Pdu, 1);
    const int count = word(request.Pdu, 3);
    const bool commandRegister = start == SimCommandRegister(device.RegisterTableVersion);
    if (request.Node == kExpressNode) {
        // Every device on the line executes a command sent to the Express node; none answers.
        if (commandRegister)
            command(device, request, count);
        return TSimReply::Silent();
    }
    if (commandRegister)
        return command(device, request, count);
    if (start + count > kSimEEPROMStart && start < 65536) {
        if (!std::exchange(s.GuardArmed, false)) {
            s.Violations.push_back({start, count, request.TimeMs});
            return TSimReply::Exception(0x10, kIllegalDataAddress);
        }
        TSimReply reply = device.PlainExecute(request);
        if (reply.Kind != TSimReply::TKind::Exception)
            takeLinkSettings(device, start, count);
        return reply;
    }
    s.GuardArmed = false;
    std::optional<TSimReply> reply = portSettings(device, request, start, count);
    if (!reply) {
        // The plain write stores the values; the device keeps its settings in the image too.
        reply = device.PlainExecute(request);
    }
    if (reply->Kind != TSimReply::TKind::Exception) {
        SimSaveSettings(device, start, count);
        takeLinkSettings(device, start, count);
    }
    return reply;
}
