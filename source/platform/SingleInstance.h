#pragma once
// One running instance per user. A lock file and a local socket, both by full path in the user's
// runtime folder (never a name shared between users). The first instance holds the lock and
// listens; a second one connects, sends message 300 and ends.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class TSingleInstance : public QObject
{
    Q_OBJECT
  public:
    explicit TSingleInstance(QString name, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when this process is the first instance (it then listens for the others). When the
    // lock cannot be made at all start-up goes on, as the first instance.
    bool CheckSingleInstance();
    // Sends message 300 to the running instance; true when it was reached.
    bool SignalRunningInstance();

    QString LockPath() const;
    QString SocketPath() const;

  signals:
    // A later instance asked this one to come to the front.
    void MessageReceived(int msg, qintptr wParam, qintptr lParam);

  private:
    QString FName;
    std::unique_ptr<QLockFile> FLock;
    std::unique_ptr<QLocalServer> FServer;
};
