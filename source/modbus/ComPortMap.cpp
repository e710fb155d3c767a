#include "ComPortMap.h"

#include "IniFile.h"
#include "Trace.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>
#include <map>

namespace {
QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

// k for /dev/ttyS<k> with COM k + 1 in the COM range, -1 otherwise (a number that does not
// parse gets none).
int ttySIndex(const QString& path)
{
    static const QRegularExpression re(QStringLiteral("^/dev/ttyS(\\d+)$"));
    const auto m = re.match(canonical(path));
    if (!m.hasMatch())
        return -1;
    bool ok = false;
    const int k = m.captured(1).toInt(&ok);
    return ok && k >= 0 && k < TComPortMap::MaxComNumber ? k : -1;
}

QString linkName(const QString& link)
{
    const QString target = QFileInfo(link).symLinkTarget();
    return target.isEmpty() ? QString() : QFileInfo(target).fileName();
}
} // namespace

TComPortMap::TComPortMap(QString iniFileName, TPortLister lister)
    : FIniFileName(std::move(iniFileName)), FLister(std::move(lister))
{
}

std::vector<TComPortMap::TAssigned> TComPortMap::configured() const
{
    std::vector<TAssigned> out;
    if (FIniFileName.isEmpty())
        return out;
    static const QRegularExpression key(QStringLiteral("^COM\\s*(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const auto& [ident, value] : TIniFile(FIniFileName).ReadSectionValues(Section)) {
        const auto m = key.match(ident.trimmed());
        const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
        if (n >= 1 && n <= MaxComNumber && !value.isEmpty() &&
            std::none_of(out.begin(), out.end(), [n](const TAssigned& a) { return a.Number == n; }))
            out.push_back({n, value});
    }
    return out;
}

std::vector<TComPortEntry> TComPortMap::Ports()
{
    std::map<int, TComPortEntry> byNumber;
    for (const TAssigned& a : configured())
        byNumber[a.Number] = {a.Number, a.Path, TComPortKind::pkOther, false};

    std::vector<TSystemPort> listed = FLister ? FLister() : std::vector<TSystemPort>{};
    std::sort(listed.begin(), listed.end(),
              [](const TSystemPort& a, const TSystemPort& b) { return a.Path < b.Path; });
    auto numberOf = [&](const TSystemPort& port) {
        const QString c = canonical(port.Path);
        for (auto& [n, e] : byNumber)
            if (canonical(e.Path) == c)
                return n;
        return 0;
    };
    std::vector<const TSystemPort*> unnumbered;
    for (const TSystemPort& port : listed) {
        int n = numberOf(port);
        const int k = ttySIndex(port.Path);
        if (n == 0 && k >= 0 && k + 1 <= MaxComNumber && !byNumber.count(k + 1)) {
            n = k + 1;
            byNumber[n] = {n, port.Path, TComPortKind::pkOther, false};
        }
        if (n == 0) {
            unnumbered.push_back(&port);
            continue;
        }
        byNumber[n].Kind = KindOf(port);
        byNumber[n].Listed = true;
    }
    for (const TSystemPort* port : unnumbered) {
        int n = 1;
        while (n <= MaxComNumber && byNumber.count(n))
            ++n;
        if (n > MaxComNumber)
            break;
        const QString path = port->ByIdPath.isEmpty() ? port->Path : port->ByIdPath;
        if (!FIniFileName.isEmpty()) {
            TIniFile ini(FIniFileName);
            if (!ini.WriteString(Section, QStringLiteral("COM%1").arg(n), path))
                Trace::SendError(QStringLiteral("Settings not written: ") + ini.LastError());
        }
        byNumber[n] = {n, path, KindOf(*port), true};
    }
    std::vector<TComPortEntry> out;
    for (auto& [n, e] : byNumber)
        out.push_back(e);
    return out;
}

QString TComPortMap::DevicePath(int number)
{
    if (number < 1 || number > MaxComNumber)
        return {};
    for (const TAssigned& a : configured())
        if (a.Number == number)
            return a.Path;
    for (const TComPortEntry& e : Ports())
        if (e.Number == number)
            return e.Path;
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

int TComPortMap::ComNumber(const QString& path)
{
    const QString c = canonical(path);
    for (const TComPortEntry& e : Ports())
        if (canonical(e.Path) == c)
            return e.Number;
    const int k = ttySIndex(path);
    return k >= 0 && k + 1 <= MaxComNumber ? k + 1 : 0;
}

std::vector<TSystemPort> TComPortMap::SystemPorts()
{
    std::map<QString, QString> byId; // canonical device path -> by-id link
    const QDir dir(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo& link :
         dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        byId[canonical(link.absoluteFilePath())] = link.absoluteFilePath();
    std::vector<TSystemPort> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        TSystemPort port;
        port.Path = info.systemLocation();
        const QString sys = QStringLiteral("/sys/class/tty/%1/device/").arg(info.portName());
        port.Driver = linkName(sys + QStringLiteral("driver"));
        port.Subsystem = linkName(sys + QStringLiteral("subsystem"));
        const auto it = byId.find(canonical(port.Path));
        if (it != byId.end())
            port.ByIdPath = it->second;
        out.push_back(port);
    }
    return out;
}

TComPortKind TComPortMap::KindOf(const TSystemPort& port)
{
    if (port.Subsystem.startsWith(QStringLiteral("usb")) ||
        port.Driver.compare(QStringLiteral("cdc_acm"), Qt::CaseInsensitive) == 0)
        return TComPortKind::pkUsb;
    static const QStringList builtIn = {QStringLiteral("serial8250"), QStringLiteral("serial"),
                                        QStringLiteral("8250"),       QStringLiteral("dw-apb-uart"),
                                        QStringLiteral("pl011"),      QStringLiteral("uart-pl011")};
    if (builtIn.contains(port.Driver, Qt::CaseInsensitive))
        return TComPortKind::pkBuiltIn;
    return TComPortKind::pkOther;
}

QString TComPortMap::KindText(TComPortKind kind)
{
    switch (kind) {
    case TComPortKind::pkUsb:
        return QStringLiteral("USB Serial Port");
    case TComPortKind::pkBuiltIn:
        return QStringLiteral("Communications Port");
    case TComPortKind::pkOther:
        break;
    }
    return QStringLiteral("Serial Port");
}
