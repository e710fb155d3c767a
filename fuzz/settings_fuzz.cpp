// The settings file as another program or a broken disk may leave it: the port settings and
// the port map read from it, and a write that keeps every other line byte for byte and does
// not grow the file when repeated.
//
// Input: the file.
#include "ComPortMap.h"
#include "FuzzSupport.h"
#include "IniFile.h"
#include "pd_portsettings.h"

namespace {
// The lines with their line ends ("\r\n", "\n" or "\r"), as the settings file splits them.
std::vector<QByteArray> splitLines(const QByteArray& bytes)
{
    std::vector<QByteArray> out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        out.push_back(bytes.mid(start, i + 1 - start));
        start = i + 1;
    }
    if (start < bytes.size())
        out.push_back(bytes.mid(start));
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApp();
    const QByteArray original(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = FuzzWriteFile(QStringLiteral("rvdesk.ini"), original);
    TIniFile ini(path);
    const TModbusPortSettings s = ReadModbusPortSettings(ini, QStringLiteral("Modbus Port"));
    (void)PortDescription(s.ComPort, s.Baud, s.DataBits, s.Parity, s.StopBits);

    TComPortMap map(path, [] {
        return std::vector<TSystemPort>{{QStringLiteral("/dev/ttyS0"),
                                         QStringLiteral("serial8250"),
                                         QStringLiteral("platform"),
                                         {}},
                                        {QStringLiteral("/dev/ttyUSB0"),
                                         QStringLiteral("ftdi_sio"),
                                         QStringLiteral("usb"),
                                         {}}};
    });
    for (const TComPortEntry& e : map.Ports())
        if (e.Number < 1 || e.Number > TComPortMap::MaxComNumber)
            FuzzFail("a port numbered outside the COM range");
    for (int n : {0, 1, 2, 9, TComPortMap::MaxComNumber, TComPortMap::MaxComNumber + 1})
        (void)map.DevicePath(n);
    const int n = map.ComNumber(QStringLiteral("/dev/ttyUSB0"));
    if (n < 0 || n > TComPortMap::MaxComNumber)
        FuzzFail("a COM number outside the range");

    // The port map may have remembered a number: start again from the input for the write.
    FuzzWriteFile(QStringLiteral("rvdesk.ini"), original);
    if (!ini.WriteString(QStringLiteral("Modbus Port"), QStringLiteral("Baud"),
                         QStringLiteral("19200")))
        return 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        FuzzFail("settings file gone");
    const QByteArray once = f.readAll();
    f.close();
    if (ini.ReadInteger(QStringLiteral("Modbus Port"), QStringLiteral("Baud"), 0) != 19200)
        FuzzFail("a written value does not read back");
    if (!ini.WriteString(QStringLiteral("Modbus Port"), QStringLiteral("Baud"),
                         QStringLiteral("19200")))
        FuzzFail("second write failed");
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != once)
        FuzzFail("the same write changed the file again");
    // Every line but the one written keeps its bytes (its line end too): at most one line of
    // the input was replaced, a key line of that name, or the last one gained a line end.
    const auto a = splitLines(original);
    const auto b = splitLines(once);
    size_t p = 0;
    while (p < a.size() && p < b.size() && a[p] == b[p])
        ++p;
    size_t q = 0;
    while (q < a.size() - p && q < b.size() - p && a[a.size() - 1 - q] == b[b.size() - 1 - q])
        ++q;
    const size_t removed = a.size() - p - q;
    if (removed > 1)
        FuzzFail("untouched lines changed");
    if (removed == 1 && !a[p].toLower().contains("baud") && !b[p].startsWith(a[p]))
        FuzzFail("an untouched line changed");
    return 0;
}
