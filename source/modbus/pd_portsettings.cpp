#include "pd_portsettings.h"

#include "Format.h"
#include "Trace.h"
#include "header.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_porterrors.h"
#include "pd_settings.h"
#include "pd_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

int ParityIndex(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const qsizetype at = ParityLetters.indexOf(text);
    return at < 0 ? 0 : int(at);
}

QString ParityLetter(int parity)
{
    return parity >= 0 && parity < ParityLetters.size() ? QString(ParityLetters[parity])
                                                        : QString();
}

TModbusPortSettings ReadModbusPortSettings(const TIniFile& ini, const QString& section)
{
    TModbusPortSettings s;
    const auto read = [&](const auto& setting) { return SettingReadIn(ini, section, setting); };
    s.ComPort = std::uint8_t(read(Settings::ModbusPort));
    s.Baud = read(Settings::ModbusPortOpenBaud);
    s.Parity = std::uint8_t(ParityIndex(read(Settings::ModbusParity)));
    s.DataBits = std::uint8_t(read(Settings::ModbusDataBits));
    s.StopBits = std::uint8_t(read(Settings::ModbusStopBits));
    s.PresendDelay = std::uint32_t(std::max(0, read(Settings::ModbusPortPresendDelay)));
    s.Timeout = read(Settings::ModbusPortTimeout);
    s.Retries = read(Settings::ModbusRetries);
    s.TotalTimeout = (s.Retries + 1) * s.Timeout;
    s.OpenPortRetries = read(Settings::ModbusOpenPortRetries);
    s.FlushBeforeRetries = read(Settings::ModbusFlushBeforeRetries);
    s.UseRTSControl = read(Settings::ModbusUseRTSControl);
    return s;
}

QString PortDescription(int comPort, int baud, int dataBits, int parity, int stopBits)
{
    return Format(QStringLiteral("COM %d:%d,%d,%s,%d"), comPort, baud, dataBits,
                  ParityLetter(parity), stopBits);
}

int OptimalResponseTimeout(int BaudIndex, int BusDelay, int PowerMode, int TimeoutExtend)
{
    static constexpr int kBase[10] = {5000, 2500, 1200, 600, 500, 300, 300, 300, 250, 200};
    long long ms = BaudIndex >= 0 && BaudIndex <= 9 ? kBase[BaudIndex] : 200;
    if (BaudIndex < 5 || PowerMode == 1)
        ms += 400;
    ms += BusDelay;
    // Callers pass what the settings and the device give: the product is formed wide and the
    // result held to what an int can carry.
    const double scaled = std::nearbyint(double(ms * (100LL + TimeoutExtend)) / 100.0);
    return int(std::clamp(scaled, double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

int ResponseTimeoutAt(int linkBaud, bool halve)
{
    const int timeout = OptimalTimeout ? OptimalResponseTimeout(BaudRateToIndex(linkBaud), BusDelay,
                                                                PowerMode, TimeoutExtend)
                                       : FixedTimeout;
    return halve ? timeout / 2 : timeout;
}

int ExpressResponseTimeoutFloor(int listenBaud, int busDelay)
{
    // The device's power mode is not known before it answers; the wait is that of a device
    // that needs no wake-up.
    return std::min(OptimalResponseTimeout(BaudRateToIndex(listenBaud), busDelay, 0, 0),
                    Settings::ExpressResponseTimeout.Default);
}

// ---------------------------------------------------------------------------------------------
// The master's settings operations and its send path

void TpdModbusCore::SetBaud(int baud)
{
    FBaud = baud;
    if (FPort)
        FPort->comModbus().SetBaud(baud);
}

void TpdModbusCore::SetComPort(int number)
{
    FComPort = std::uint8_t(number);
    if (!FPort)
        return;
    auto& com = FPort->comModbus();
    if (com.ComNumber() == FComPort)
        return;
    if (com.ComNumber() != 0) {
        // The old port may be gone already: its errors do not matter here.
        try {
            com.FlushInBuffer();
        } catch (const std::exception&) {
        }
        try {
            com.FlushOutBuffer();
        } catch (const std::exception&) {
        }
        try {
            com.Close();
        } catch (const std::exception&) {
        }
    }
    com.Close();
    com.SetComNumber(FComPort);
}

void TpdModbusCore::SetDataBits(int bits)
{
    FDataBits = std::uint8_t(bits);
    if (FPort)
        FPort->comModbus().SetDataBits(bits);
}

void TpdModbusCore::SetParity(int parity)
{
    FParity = std::uint8_t(parity);
    if (FPort)
        FPort->comModbus().SetParity(parity);
}

void TpdModbusCore::SetStopBits(int bits)
{
    FStopBits = std::uint8_t(bits);
    if (FPort)
        FPort->comModbus().SetStopBits(bits);
}

void TpdModbusCore::SetPresendDelay(std::uint32_t ms)
{
    FPresendDelay = std::min<std::uint32_t>(ms, 65535);
    if (FPort)
        FPort->SetPreSendDelay(FPresendDelay);
}

void TpdModbusCore::SetTimeout(int ms)
{
    Trace::Send(Format(QStringLiteral("** Modbus timeout set to %d **"), ms));
    FTimeout = std::max(ms, 1);
    if (FPort)
        FPort->SetBlockingTimeout(std::uint32_t(FTimeout));
}

void TpdModbusCore::SetRetries(int retries)
{
    FRetries = std::max(retries, 0);
    if (FPort)
        FPort->SetBlockingRetries(FRetries);
}

void TpdModbusCore::SetOpenPortRetries(int count)
{
    FOpenPortRetries = count;
}

void TpdModbusCore::SetFlushBeforeRetry(bool on)
{
    FFlushBeforeRetry = on;
    if (FPort)
        FPort->FlushBeforeRetry = on;
}

void TpdModbusCore::SetUseRTSControl(bool on)
{
    FUseRTSControl = on;
    if (FPort)
        FPort->comModbus().SetRS485Mode(on);
}

void TpdModbusCore::SetPreamble(const QByteArray& bytes)
{
    FPreamble = bytes;
    if (FPort)
        FPort->Preamble = bytes;
}

void TpdModbusCore::SetSendPreamble(bool on)
{
    FSendPreamble = on;
    if (FPort)
        FPort->SendPreamble = on;
}

void TpdModbusCore::ApplyPortSettings(const TModbusPortSettings& s)
{
    if (FPort) {
        auto& com = FPort->comModbus();
        if (com.ComNumber() != 0 && com.IsOpen()) {
            com.FlushInBuffer();
            com.FlushOutBuffer();
            com.Close();
        }
    }
    SetComPort(s.ComPort);
    SetBaud(s.Baud);
    SetDataBits(s.DataBits);
    SetStopBits(s.StopBits);
    SetParity(s.Parity);
    SetPresendDelay(s.PresendDelay);
    SetTimeout(s.TotalTimeout);
    SetRetries(s.Retries);
    SetOpenPortRetries(s.OpenPortRetries);
    SetFlushBeforeRetry(s.FlushBeforeRetries);
    SetUseRTSControl(s.UseRTSControl);
}

void TpdModbusCore::LoadPortSettings(const QString& IniFileName, const QString& Section)
{
    ApplyPortSettings(ReadModbusPortSettings(TIniFile(IniFileName), Section));
}

QString TpdModbusCore::GetPortDescription() const
{
    return PortDescription(FComPort, FBaud, FDataBits, FParity, FStopBits);
}

void TpdModbusCore::openPort()
{
    auto& com = FPort->comModbus();
    for (int attempts = 1;; ++attempts) {
        try {
            com.Open();
            return;
        } catch (const ESerialPortError& e) {
            Trace::SendError(QStringLiteral("Failed to open"));
            if (attempts >= std::max(FOpenPortRetries, 1)) {
                const QString message = Format(QStringLiteral("%s - failed to open COM %d"),
                                               ModbusName, int(FComPort)) +
                                        QChar(13) + e.message();
                // The same kind of port error, so that the access queue reports it as one.
                RaisePortError(PortErrorKindOf(e), message);
            }
            com.Close();
            DelayWithMessages(100);
        }
    }
}

bool TpdModbusCore::SendModbus(const QByteArray& Frame)
{
    if (!FPort)
        throw Exception(
            QStringLiteral("<TpdModbusCore> Error in SendModbus - No ModbusPort assigned"));
    Trace::Send(QStringLiteral("SendModbus"));
    auto& com = FPort->comModbus();
    if (com.ComNumber() != FComPort || com.Baud() != FBaud || com.DataBits() != FDataBits ||
        com.StopBits() != FStopBits || com.Parity() != FParity) {
        Trace::Send(QStringLiteral("Change comModbus params"));
        if (com.IsOpen()) {
            com.FlushInBuffer();
            com.FlushOutBuffer();
        }
        com.Close();
        com.SetComNumber(FComPort);
        com.SetBaud(FBaud);
        com.SetDataBits(FDataBits);
        com.SetStopBits(FStopBits);
        com.SetParity(FParity);
        openPort();
    } else if (!com.IsOpen()) {
        // Opened here rather than by the first write, so that a port that is slow to appear
        // (a USB adapter just plugged in) gets its attempts too.
        openPort();
    }
    FPort->SetPreSendDelay(FPresendDelay);
    FPort->SetBlockingTimeout(std::uint32_t(FTimeout));
    FPort->SetBlockingRetries(FRetries);
    FPort->SendPreamble = FSendPreamble;
    FPort->Preamble = FPreamble;
    FPort->OnBytesReceived = OnBytesReceived.AsHandler();
    FPort->OnBytesTransmitted = OnBytesTransmitted.AsHandler();
    FPort->OnDataReceived = OnDataReceived.AsHandler();
    FPort->OnExceptionAnswer = OnExceptionAnswer.AsHandler();
    FPort->OnDataTransmitted = OnDataTransmitted.AsHandler();
    FPort->OnResponseTimeout = OnResponseTimeout.AsHandler();
    ++PacketsSent;
    return TransmitRequest(Frame);
}
