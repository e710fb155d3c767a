#include "Trace.h"
#include "SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

#include <cstdio>
#include <map>
#include <memory>

namespace Trace {
namespace {

struct TFileDestination
{
    QString path;
    qint64 maxBytes = 5120 * 1024;
    int maxParts = 10;

    void write(const QByteArray& line)
    {
        if (QFileInfo(path).size() + line.size() > maxBytes && maxParts > 1) {
            // Rotate: path.(n-1) is dropped, path.k becomes path.(k+1), path becomes path.1.
            QFile::remove(path + u'.' + QString::number(maxParts - 1));
            for (int k = maxParts - 2; k >= 1; --k)
                QFile::rename(path + u'.' + QString::number(k),
                              path + u'.' + QString::number(k + 1));
            QFile::rename(path, path + QStringLiteral(".1"));
        }
        // A trace line that does not fit whole is taken back rather than left half written.
        (void)AppendWhole(path, line);
    }
};

struct TState
{
    bool enabled = false;
    QString destination;
    bool viewer = false;
    std::unique_ptr<TFileDestination> file;
    std::unique_ptr<QTcpSocket> tcp;
    std::map<int, TSink> sinks;
    int nextSink = 1;
    int depth = 0;
};

TState& state()
{
    static TState s;
    return s;
}

QString option(const QString& body, const QString& key)
{
    for (const QString& part : body.split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq > 0 && part.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return {};
}

void emitLine(const QString& kind, const QString& text)
{
    TState& s = state();
    if (!s.enabled && s.sinks.empty())
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz ")) +
                         kind + QString(s.depth * 2, u' ') + text;
    for (auto& [id, sink] : s.sinks)
        sink(line);
    if (!s.enabled)
        return;
    const QByteArray bytes = line.toUtf8() + '\n';
    if (s.viewer)
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    if (s.file)
        s.file->write(bytes);
    if (s.tcp && s.tcp->state() == QAbstractSocket::ConnectedState)
        s.tcp->write(bytes);
}

} // namespace

bool Enabled()
{
    return state().enabled || !state().sinks.empty();
}

void SetDestination(const QString& destination)
{
    TState& s = state();
    s.destination = destination;
    s.viewer = false;
    s.file.reset();
    s.tcp.reset();
    // Split at commas outside brackets.
    QStringList items;
    QString current;
    int bracket = 0;
    for (QChar c : destination) {
        if (c == u'[')
            ++bracket;
        if (c == u']')
            --bracket;
        if (c == u',' && bracket == 0) {
            items << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    for (const QString& item : items) {
        if (item.compare(QStringLiteral("Viewer"), Qt::CaseInsensitive) == 0) {
            s.viewer = true;
        } else if (item.startsWith(QStringLiteral("File"), Qt::CaseInsensitive)) {
            const QString body = item.section(u'[', 1).section(u']', 0, 0);
            auto f = std::make_unique<TFileDestination>();
            f->path = option(body, QStringLiteral("Path"));
            bool ok = false;
            const int kb = option(body, QStringLiteral("MaxSize")).toInt(&ok);
            if (ok && kb > 0)
                f->maxBytes = qint64(kb) * 1024;
            const int parts = option(body, QStringLiteral("MaxParts")).toInt(&ok);
            if (ok && parts > 0)
                f->maxParts = parts;
            if (!f->path.isEmpty()) {
                QDir().mkpath(QFileInfo(f->path).absolutePath());
                s.file = std::move(f);
            }
        } else if (item.startsWith(QStringLiteral("TCP"), Qt::CaseInsensitive)) {
            QString host = QStringLiteral("127.0.0.1");
            int port = 0;
            if (item.contains(u'[')) {
                const QString body = item.section(u'[', 1).section(u']', 0, 0);
                if (!option(body, QStringLiteral("Host")).isEmpty())
                    host = option(body, QStringLiteral("Host"));
                port = option(body, QStringLiteral("Port")).toInt();
            } else {
                const QStringList parts = item.split(u':');
                if (parts.size() >= 3) {
                    host = parts[1];
                    port = parts[2].toInt();
                }
            }
            if (port > 0) {
                s.tcp = std::make_unique<QTcpSocket>();
                s.tcp->connectToHost(host, quint16(port));
                s.tcp->waitForConnected(1000);
            }
        }
    }
    s.enabled = !destination.trimmed().isEmpty();
}

QString Destination()
{
    return state().destination;
}

void Disable()
{
    SetDestination(QString());
}

void Send(const QString& message)
{
    emitLine(QString(), message);
}

void SendError(const QString& message)
{
    emitLine(QStringLiteral("ERROR "), message);
}

void SendWarning(const QString& message)
{
    emitLine(QStringLiteral("WARNING "), message);
}

void EnterMethod(const QString& name)
{
    emitLine(QStringLiteral("> "), name);
    ++state().depth;
}

void ExitMethod(const QString& name)
{
    if (state().depth > 0)
        --state().depth;
    emitLine(QStringLiteral("< "), name);
}

int AddSink(TSink sink)
{
    const int id = state().nextSink++;
    state().sinks.emplace(id, std::move(sink));
    return id;
}

void RemoveSink(int id)
{
    state().sinks.erase(id);
}

TMethod::TMethod(const char* name) : FName(name), FActive(Enabled())
{
    if (FActive)
        EnterMethod(QString::fromLatin1(FName));
}

TMethod::~TMethod()
{
    if (FActive)
        ExitMethod(QString::fromLatin1(FName));
}

} // namespace Trace
