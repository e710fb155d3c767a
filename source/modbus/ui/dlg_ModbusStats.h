#pragma once
// "Modbus Statistics": a small always-on-top tool window with the running counters of the
// Modbus link, refreshed once a second, and a Reset button. One instance for the program run;
// it opens beside the main window the first time and where the user left it afterwards.
#include <QDialog>
#include <QRect>

class QLabel;
class QPushButton;
class QTimer;

class TdlgModbusStats : public QDialog
{
    Q_OBJECT
  public:
    explicit TdlgModbusStats(QWidget* parent = nullptr);

    // Formats the eleven texts from the master's and the port's counters.
    void RefreshCounters();
    // Zeroes the master's and the port's counters, then shows them.
    void btnResetClick();
    // Where the window goes: the stored place, or beside the main window's right edge (over it
    // when the window would leave the desktop), at the main window's top.
    void ComputePosition();
    static QPoint DefaultPosition(const QRect& mainWindow, int desktopRight, int windowWidth);

    int PosLeft = 0;
    int PosTop = 0;

    QLabel* lblTxBytes;
    QLabel* lblRxBytes;
    QLabel* lblPacketsSent;
    QLabel* lblGoodPackets;
    QLabel* lblResponseTimeouts;
    QLabel* lblRetries;
    QLabel* lblRejectedBytes;
    QLabel* lblShortPackets;
    QLabel* lblBadCRCPackets;
    QLabel* lblBadInfoPackets;
    QLabel* lblBadReturnSizePackets;
    QPushButton* btnReset;
    QTimer* tmrUpdate;

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void done(int result) override;
};

// The single instance, created on first use, placed by ComputePosition; the caller shows it.
TdlgModbusStats* ModbusStatsDialog();
// Frees the instance (at the end of the program; a widget may not outlive the application).
void FreeModbusStatsDialog();
