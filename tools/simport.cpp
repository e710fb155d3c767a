// Lets scripts/run attach the program to the simulated RV-500 on a machine without a device:
//   rvdesk_simport <settings file> check          exit 0 when the program has no device port
//                                                  (or still the simulator's from an earlier run)
//   rvdesk_simport <settings file> attach <path>   names the simulator's pseudo-terminal as
//                                                  COM99 and makes it the master's port
// It reads and writes the settings file exactly as the program does.
#include "IniFile.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr int kSimCom = 99;
const QString kComPorts = QStringLiteral("COM Ports");
const QString kModbusPort = QStringLiteral("Modbus Port");
const QString kSimKey = QStringLiteral("COM99");

bool needsSimulator(const TIniFile& ini)
{
    const int port = ini.ReadInteger(kModbusPort, QStringLiteral("Port"), 0);
    if (port <= 0)
        return true;
    // The simulator's port of an earlier run: its pseudo-terminal (or the simulator's link to
    // it) is gone.
    const QString path = ini.ReadString(kComPorts, kSimKey, QString());
    return port == kSimCom && (path.startsWith(QStringLiteral("/dev/pts/")) ||
                               path.contains(QStringLiteral("/rv500sim-")));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <settings file> check | attach <device path>\n", argv[0]);
        return 2;
    }
    TIniFile ini(QString::fromLocal8Bit(argv[1]));
    if (!std::strcmp(argv[2], "check"))
        return needsSimulator(ini) ? 0 : 1;
    if (!std::strcmp(argv[2], "attach") && argc == 4) {
        const bool ok = ini.WriteString(kComPorts, kSimKey, QString::fromLocal8Bit(argv[3])) &&
                        (ini.ReadInteger(kModbusPort, QStringLiteral("Port"), 0) > 0 ||
                         ini.WriteInteger(kModbusPort, QStringLiteral("Port"), kSimCom));
        if (!ok)
            std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(ini.LastError()));
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s <settings file> check | attach <device path>\n", argv[0]);
    return 2;
}
