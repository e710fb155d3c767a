#include "pd_portsettings.h"

#include "Format.h"

#include <cmath>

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
    auto integer = [&](const char* key, int def) {
        return ini.ReadInteger(section, QLatin1String(key), def);
    };
    s.ComPort = std::uint8_t(integer("Port", 0));
    s.Baud = integer("Baud", 115200);
    s.Parity = std::uint8_t(
        ParityIndex(ini.ReadString(section, QStringLiteral("Parity"), QStringLiteral("N"))));
    s.DataBits = std::uint8_t(integer("DataBits", 8));
    s.StopBits = std::uint8_t(integer("StopBits", 1));
    s.PresendDelay = std::uint32_t(std::max(0, integer("PresendDelay", 10)));
    s.Timeout = integer("Timeout", 100);
    s.Retries = integer("Retries", 2);
    s.TotalTimeout = (s.Retries + 1) * integer("Timeout", 100);
    s.OpenPortRetries = integer("OpenPortRetries", 20);
    s.FlushBeforeRetries = ini.ReadBool(section, QStringLiteral("FlushBeforeRetries"), false);
    s.UseRTSControl = ini.ReadBool(section, QStringLiteral("UseRTSControl"), true);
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
    return int(std::nearbyint(double(ms * (100 + TimeoutExtend)) / 100.0));
}
