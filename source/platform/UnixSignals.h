#pragma once
// SIGTERM and SIGINT end the program the way the exit command does: the handler only writes a
// byte to a pipe, and the event loop turns it into the Terminate signal on the GUI thread.
#include <QObject>
#include <QSocketNotifier>
#include <memory>

class TUnixSignals : public QObject
{
    Q_OBJECT
  public:
    explicit TUnixSignals(QObject* parent = nullptr);
    ~TUnixSignals() override;

  signals:
    void Terminate(int signalNumber);

  private:
    std::unique_ptr<QSocketNotifier> FNotifier;
};
