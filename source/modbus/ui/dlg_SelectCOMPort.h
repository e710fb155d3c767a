#pragma once
// "Select COM Port": the user picks the serial port of the Modbus master from the ports the
// system lists and those named in [COM Ports] that exist (a pseudo-terminal), each with its
// kind; Refresh also probes the port numbers directly.
#include "dlg_editorbase.h"

#include <functional>
#include <vector>

class QListWidget;
class QPushButton;
class TWaitBoxDialog;

// A port of the system's serial-port map: the driver's device name, the port name ("COM3") and
// the kind shown for it.
struct TRegisteredPort
{
    QString Name;
    QString Port;
    QString Kind;
};

// Where the dialog finds ports. Registered lists the system's serial-port map; Prober, called
// once at the start of a Refresh, gives the test of whether COM n exists.
struct TComPortSource
{
    std::function<std::vector<TRegisteredPort>()> Registered;
    std::function<std::function<bool(int number)>()> Prober;
};

class TdlgSelectCOMPort : public TdlgEditorBase
{
    Q_OBJECT
  public:
    explicit TdlgSelectCOMPort(QWidget* parent = nullptr, TComPortSource source = {});

    // The number between "COM" and the tab of the selected line; 0 for none.
    int GetSelectedComNumber() const;
    // The port in use: its line is selected now and after every refill, so a bare OK keeps
    // it; when it is not listed, no line is selected.
    void SetCurrentComNumber(int number);

    void FillFromRegistry();
    void actRefreshExecute();

    // The system's ports through the COM-port map of the settings file, probed by opening them.
    static TComPortSource SystemPortSource();
    // The kind shown for a port from its kernel driver: the program's USB adapter, a network
    // serial server's port, or a plain serial port.
    static QString KindText(const QString& driver, bool usb);
    // A port exists when it can be opened for reading and writing, or when the open is refused
    // because another program holds it or the user may not use it.
    static bool ProbePort(const QString& devicePath);

    QListWidget* lbComPorts;
    QPushButton* btnRefresh;
    TWaitBoxDialog* dlgWaitProgress;

  private:
    bool HasLineFor(int number) const;
    void SelectCurrent();
    TComPortSource FSource;
    int FCurrent = 0;
};
