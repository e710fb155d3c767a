#include "dlg_ModbusStats.h"

#include "Format.h"
#include "Guarded.h"
#include "header.h"
#include "pd_linkfields.h"
#include "pd_modbus.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {
QPointer<TdlgModbusStats>& instance()
{
    static QPointer<TdlgModbusStats> dialog;
    return dialog;
}

// The program's main window, found by its name as the other forms find it.
const QWidget* MainWindow()
{
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("OSTRA.RVDESK"))
            return w;
    return nullptr;
}

// A byte counter as the user's locale groups thousands, without decimals.
QString groupedNumber(std::uint32_t value)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(double(value), 'f', 0);
}
} // namespace

TdlgModbusStats::TdlgModbusStats(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("dlgModbusStats"));
    setWindowTitle(QStringLiteral("Modbus Statistics"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(3);
    auto label = [&](const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setObjectName(QString::fromLatin1(name));
        layout->addWidget(l);
        return l;
    };
    lblTxBytes = label("lblTxBytes", "Tx Bytes:");
    lblRxBytes = label("lblRxBytes", "Rx Bytes:");
    lblPacketsSent = label("lblPacketsSent", "Tx Packets Sent:");
    lblGoodPackets = label("lblGoodPackets", "Good Rx Packets:");
    lblResponseTimeouts = label("lblResponseTimeouts", "Response Timeouts:");
    lblRetries = label("lblRetries", "Retries:");
    lblRejectedBytes = label("lblRejectedBytes", "Rejected Bytes:");
    lblShortPackets = label("lblShortPackets", "Short Rx Packets:");
    lblBadCRCPackets = label("lblBadCRCPackets", "Bad CRC Rx Packets:");
    lblBadInfoPackets = label("lblBadInfoPackets", "Bad Info Rx Packets:");
    lblBadReturnSizePackets = label("lblBadReturnSizePackets", "Bad Return Size Pkts:");
    layout->addSpacing(6);
    btnReset = new QPushButton(QStringLiteral("Reset"), this);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setAutoDefault(false);
    layout->addWidget(btnReset);
    // The window manager's title bar must hold the whole caption beside its icon and buttons:
    // a bold title font a little wider than ours, and room for the icon and three buttons, which
    // some window managers draw whatever the window asks for.
    QFont title = font();
    title.setBold(true);
    setMinimumWidth(
        std::max(170, QFontMetrics(title).horizontalAdvance(windowTitle()) * 5 / 4 + 4 * 28));
    adjustSize();

    tmrUpdate = new QTimer(this);
    tmrUpdate->setObjectName(QStringLiteral("tmrUpdate"));
    tmrUpdate->setInterval(1000);
    connect(tmrUpdate, &QTimer::timeout, this, [this] {
        if (isVisible())
            guarded([&] { RefreshCounters(); });
    });
    connectGuarded(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
}

void TdlgModbusStats::RefreshCounters()
{
    const TpdModbusCore* m = Modbus;
    const TdmPortBase* port = m ? m->Port() : nullptr;
    auto count = [](const auto* owner, auto member) { return owner ? int(owner->*member) : 0; };
    lblTxBytes->setText(QStringLiteral("Tx Bytes: ") +
                        groupedNumber(std::uint32_t(count(port, &TdmPortBase::BytesOut))));
    lblRxBytes->setText(QStringLiteral("Rx Bytes: ") +
                        groupedNumber(std::uint32_t(count(port, &TdmPortBase::BytesIn))));
    const struct
    {
        QLabel* label;
        const char* format;
        int value;
    } lines[] = {
        {lblPacketsSent, "Packets Sent: %d", count(m, &TpdModbusCore::PacketsSent)},
        {lblGoodPackets, "Good Packets: %d", count(m, &TpdModbusCore::GoodPackets)},
        {lblResponseTimeouts, "Response Timeouts: %d", count(m, &TpdModbusCore::ResponseTimeouts)},
        {lblRetries, "Retries: %d", count(port, &TdmPortBase::RetryCount)},
        {lblRejectedBytes, "Rejected Bytes: %d", count(port, &TdmPortBase::RejectedBytes)},
        {lblShortPackets, "Short Packets: %d", count(m, &TpdModbusCore::ShortPackets)},
        {lblBadCRCPackets, "Bad CRC Packets: %d", count(m, &TpdModbusCore::BadCRCPackets)},
        {lblBadInfoPackets, "Bad Size Packets: %d", count(m, &TpdModbusCore::BadSizePackets)},
        {lblBadReturnSizePackets, "Bad Return Size Pkts: %d",
         count(m, &TpdModbusCore::BadReturnSizePackets)},
    };
    for (const auto& line : lines)
        line.label->setText(Format(QString::fromLatin1(line.format), line.value));
}

void TdlgModbusStats::btnResetClick()
{
    if (Modbus)
        Modbus->ResetStatistics();
    RefreshCounters();
}

QPoint TdlgModbusStats::DefaultPosition(const QRect& mainWindow, int desktopRight, int windowWidth)
{
    int left = mainWindow.x() + mainWindow.width();
    if (left + windowWidth > desktopRight)
        left = mainWindow.x() + mainWindow.width() - windowWidth;
    return {left, mainWindow.y()};
}

void TdlgModbusStats::ComputePosition()
{
    const int left = ReadSettingInt(Settings::ModbusStatsLeft);
    const int top = ReadSettingInt(Settings::ModbusStatsTop);
    QPoint p(left, top);
    if (left < 0 && top < 0) {
        p = pos();
        if (const QWidget* main = MainWindow()) {
            const QScreen* screen =
                main->screen() ? main->screen() : QGuiApplication::primaryScreen();
            const QRect desktop = screen ? screen->virtualGeometry() : QRect();
            p = DefaultPosition(main->frameGeometry(), desktop.x() + desktop.width(),
                                frameGeometry().width());
        }
    }
    PosLeft = p.x();
    PosTop = p.y();
    move(PosLeft, PosTop);
}

void TdlgModbusStats::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    // A place set between fetching and showing does not last.
    move(PosLeft, PosTop);
    // The place is the frame's, as stored. Before the window manager has framed the window, a
    // move places the client there and the title bar above it, off the screen when the main
    // window is at its top: once shown, the frame is put there.
    QTimer::singleShot(0, this, [this] {
        if (QWindow* w = windowHandle(); w && isVisible())
            w->setFramePosition(QPoint(PosLeft, PosTop));
    });
    tmrUpdate->start();
}

void TdlgModbusStats::hideEvent(QHideEvent* e)
{
    if (!e->spontaneous())
        tmrUpdate->stop();
    QDialog::hideEvent(e);
}

void TdlgModbusStats::done(int result)
{
    // The close box and Escape both end here.
    guarded([&] {
        WriteSettingInt(Settings::ModbusStatsLeft, frameGeometry().x());
        WriteSettingInt(Settings::ModbusStatsTop, frameGeometry().y());
    });
    QDialog::done(result);
}

TdlgModbusStats* ModbusStatsDialog()
{
    auto& dialog = instance();
    if (!dialog)
        dialog = new TdlgModbusStats;
    dialog->ComputePosition();
    return dialog;
}

void FreeModbusStatsDialog()
{
    delete instance().data();
}
