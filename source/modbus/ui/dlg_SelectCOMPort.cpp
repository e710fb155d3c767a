#include "dlg_SelectCOMPort.h"

#include "ComPortMap.h"
#include "Guarded.h"
#include "Trace.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "pd_dailylog.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {
const QString kCom = QStringLiteral("COM");

// The port number of a list line ("COM12\tSerial Port"), 0 when it has none.
int lineNumber(const QString& line)
{
    const qsizetype tab = line.indexOf(u'\t');
    return line.mid(3, tab < 0 ? -1 : tab - 3).toInt();
}

QString lineFor(int number, const QString& kind)
{
    return kCom + QString::number(number) + u'\t' + kind;
}

QString canonical(const QString& path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}
} // namespace

TdlgSelectCOMPort::TdlgSelectCOMPort(QWidget* parent, TComPortSource source)
    : TdlgEditorBase(parent), FSource(source.Registered ? std::move(source) : SystemPortSource())
{
    setObjectName(QStringLiteral("dlgSelectCOMPort"));
    setWindowTitle(QStringLiteral("Select COM Port"));
    btnOk->setText(QStringLiteral("&OK"));
    auto* layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(6);
    auto* label = new QLabel(QStringLiteral("Select from available serial ports:"), pnlMain);
    label->setObjectName(QStringLiteral("lblSelect"));
    layout->addWidget(label);
    lbComPorts = new QListWidget(pnlMain);
    lbComPorts->setObjectName(QStringLiteral("lbComPorts"));
    lbComPorts->setUniformItemSizes(true);
    lbComPorts->setMinimumSize(300, 180);
    label->setBuddy(lbComPorts);
    layout->addWidget(lbComPorts);

    btnRefresh = new QPushButton(QStringLiteral("&Refresh"), pnlBottom);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setMinimumWidth(80);
    btnRefresh->setAutoDefault(false);
    static_cast<QBoxLayout*>(pnlBottom->layout())->insertWidget(0, btnRefresh);

    dlgWaitProgress = new TWaitBoxDialog(this);
    dlgWaitProgress->setObjectName(QStringLiteral("dlgWaitProgress"));

    connectGuarded(btnRefresh, &QPushButton::clicked, this, [this] { actRefreshExecute(); });
    connectGuarded(lbComPorts, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    FillFromRegistry();
}

bool TdlgSelectCOMPort::HasLineFor(int number) const
{
    const QString head = kCom + QString::number(number) + u'\t';
    for (int i = 0; i < lbComPorts->count(); ++i)
        if (lbComPorts->item(i)->text().startsWith(head, Qt::CaseInsensitive))
            return true;
    return false;
}

void TdlgSelectCOMPort::FillFromRegistry()
{
    TRACE_METHOD("TdlgSelectCOMPort.FillFromRegistry");
    DiskLog(QStringLiteral("System serial-port map"));
    const std::vector<TRegisteredPort> registered = FSource.Registered();
    QStringList names, ports;
    for (const TRegisteredPort& r : registered) {
        names << r.Name;
        ports << r.Port;
    }
    Trace::Send(QStringLiteral("strValues: ") + names.join(u','));
    Trace::Send(QStringLiteral("strPorts: ") + ports.join(u','));
    for (const TRegisteredPort& r : registered)
        DiskLogFmt(QStringLiteral(" [%s], [%s]"), r.Name, r.Port);
    for (int n = 1; n <= TComPortMap::MaxComNumber; ++n) {
        const QString port = kCom + QString::number(n);
        for (const TRegisteredPort& r : registered)
            if (r.Port.compare(port, Qt::CaseInsensitive) == 0) {
                lbComPorts->addItem(lineFor(n, r.Kind));
                break;
            }
    }
    SelectCurrent();
}

void TdlgSelectCOMPort::SetCurrentComNumber(int number)
{
    FCurrent = number;
    SelectCurrent();
}

void TdlgSelectCOMPort::SelectCurrent()
{
    int row = FCurrent > 0 ? -1 : (lbComPorts->count() > 0 ? 0 : -1);
    for (int i = 0; i < lbComPorts->count() && FCurrent > 0; ++i)
        if (lineNumber(lbComPorts->item(i)->text()) == FCurrent)
            row = i;
    lbComPorts->setCurrentRow(row);
}

void TdlgSelectCOMPort::actRefreshExecute()
{
    TRACE_METHOD("TdlgSelectCOMPort.actRefreshExecute");
    THideOnExit<TWaitBoxDialog> hide(dlgWaitProgress);
    dlgWaitProgress->ShowWait(QStringLiteral("Please wait..."),
                              QStringLiteral("Scanning system for COM ports"), QString(), 0);
    WaitBoxPlatform().ProcessMessages();
    lbComPorts->clear();
    FillFromRegistry();
    const auto present = FSource.Prober();
    for (int n = 1; n <= TComPortMap::MaxComNumber; ++n) {
        if (present(n) && !HasLineFor(n)) {
            int row = 0;
            while (row < lbComPorts->count() && lineNumber(lbComPorts->item(row)->text()) < n)
                ++row;
            lbComPorts->insertItem(row, lineFor(n, QStringLiteral("Serial Port")));
        }
        WaitBoxPlatform().ProcessMessages();
        dlgWaitProgress->SetProgress(qRound(100.0 * n / TComPortMap::MaxComNumber));
    }
    SelectCurrent();
}

int TdlgSelectCOMPort::GetSelectedComNumber() const
{
    const QListWidgetItem* item = lbComPorts->currentItem();
    return item ? lineNumber(item->text()) : 0;
}

QString TdlgSelectCOMPort::KindText(const QString& driver, bool usb)
{
    if (driver.contains(QStringLiteral("npreal"), Qt::CaseInsensitive) ||
        driver.contains(QStringLiteral("npdrv"), Qt::CaseInsensitive))
        return QStringLiteral("NPort Virtual COM Mapping");
    if (usb)
        return QStringLiteral("Ostra USB Adapter");
    return QStringLiteral("Serial Port");
}

bool TdlgSelectCOMPort::ProbePort(const QString& devicePath)
{
    if (devicePath.isEmpty())
        return false;
    const int fd = ::open(QFile::encodeName(devicePath).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EACCES || errno == EBUSY || errno == EPERM;
}

TComPortSource TdlgSelectCOMPort::SystemPortSource()
{
    auto iniFile = [] { return AppInfo ? AppInfo->IniFileName() : QString(); };
    TComPortSource source;
    source.Registered = [iniFile] {
        const std::vector<TSystemPort> system = TComPortMap::SystemPorts();
        TComPortMap map(iniFile(), [&system] { return system; });
        std::vector<TRegisteredPort> out;
        for (const TComPortEntry& e : map.Ports()) {
            // A port the system does not list counts when the settings name it and it exists.
            if (!e.Listed && !QFileInfo::exists(e.Path))
                continue;
            const QString path = canonical(e.Path);
            QString driver;
            for (const TSystemPort& p : system)
                if (canonical(p.Path) == path)
                    driver = p.Driver;
            out.push_back({driver.isEmpty() ? path : path + QStringLiteral(" (") + driver + u')',
                           kCom + QString::number(e.Number),
                           KindText(driver, e.Kind == TComPortKind::pkUsb)});
        }
        return out;
    };
    source.Prober = [iniFile]() -> std::function<bool(int)> {
        // Every path is looked up once per scan, not once per number.
        TComPortMap map(iniFile());
        std::map<int, QString> paths;
        for (const TComPortEntry& e : map.Ports())
            paths[e.Number] = e.Path;
        return [paths = std::move(paths)](int n) {
            const auto it = paths.find(n);
            return ProbePort(it != paths.end() ? it->second
                                               : QStringLiteral("/dev/ttyS%1").arg(n - 1));
        };
    };
    return source;
}
