#pragma once
// "Discover Modbus Slaves": scans a range of slave addresses at one baud rate, asks each address
// for its identification once, lists what answered, and lets the user pick a device by
// double-clicking its line. The scan runs inside the caller's device request and calls the
// Modbus master directly; every wait keeps the window responsive, so Cancel, clicks and double
// clicks act while a read is pending (through the master's immediate abort).
#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TSpinEdit;
struct TSlaveIDInfo2;

class TdlgDiscoverSlaves : public QDialog
{
    Q_OBJECT
  public:
    // Node of the Express Connect probes and broadcasts, and the two-byte address made of it:
    // never polled.
    static constexpr int ReservedAddress = 252;
    static constexpr int ReservedAddress16 = 64764;

    explicit TdlgDiscoverSlaves(QWidget* parent = nullptr);
    ~TdlgDiscoverSlaves() override;

    // Modal run; true when a line was double-clicked. The caller then reads SelectedAddress,
    // SelectedBaud and spnTimeout, and clears the master's abort flags before its next call.
    bool Execute();

    // The optimal response time-out at the baud index for a device with a 50 ms bus delay.
    static int DefaultTimeout(int BaudIndex);

    void ScanRange();

    bool Scanning = false;
    bool UserSelected = false;
    int SelectedAddress = -1;
    int SelectedBaud = 0;

    TSpinEdit* spnStart;
    TSpinEdit* spnEnd;
    QComboBox* cbxBaudRate;
    TSpinEdit* spnTimeout;
    QListWidget* lbxDisplay;
    QPushButton* btnSearch;
    QPushButton* btnCancel;
    QPushButton* btnClose;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int result) override;

  private:
    void actStartExecute();
    void actCancelExecute();
    void lbxDisplayClick();
    void lbxDisplayDblClick(QListWidgetItem* item);
    void cbxBaudRateChange();
    void UpdateActions();
    void AddLine(int address, const QString& text);
    void SelectLine(int row);
    void AbortPendingRead();
    bool FSelecting = false; // the scan moves the selection, not the user
};
