#include "pd_porterrors.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString groupName(gid_t gid)
{
    if (const group* g = ::getgrgid(gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}
} // namespace

std::pair<TPortErrorKind, QString> DiagnoseOpenFailure(const QString& path,
                                                       const QString& libraryReason)
{
    const QByteArray native = QFile::encodeName(path);
    const QString head = QStringLiteral("Cannot open %1: ").arg(path);
    struct stat st
    {
    };
    if (path.isEmpty())
        return {TPortErrorKind::NotFound, head + systemReason(ENOENT)};
    if (::stat(native.constData(), &st) != 0) {
        const int err = errno;
        const bool forbidden = err == EACCES || err == EPERM; // a folder on the way
        return {forbidden ? TPortErrorKind::NoPermission : TPortErrorKind::NotFound,
                head + systemReason(err)};
    }
    const int fd = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        switch (err) {
        case EACCES:
        case EPERM:
            return {TPortErrorKind::NoPermission,
                    head + systemReason(err) +
                        QStringLiteral(" (the port belongs to the group \"%1\")")
                            .arg(groupName(st.st_gid))};
        case EBUSY:
            return {TPortErrorKind::InUse, head + systemReason(err)};
        case EISDIR:
            return {TPortErrorKind::NotSerial, head + systemReason(err)};
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return {TPortErrorKind::NotFound, head + systemReason(err)};
        default:
            return {TPortErrorKind::IO, head + systemReason(err)};
        }
    }
    const bool serial = ::isatty(fd) == 1;
    ::close(fd);
    if (!serial)
        return {TPortErrorKind::NotSerial, head + QStringLiteral("it is not a serial device")};
    // The system opens it: what stands in the way is another program's hold on the port.
    return {TPortErrorKind::InUse,
            head + (libraryReason.isEmpty() ? QStringLiteral("in use") : libraryReason)};
}

TPortErrorKind PortErrorKindOf(const ESerialPortError& e)
{
    if (dynamic_cast<const EPortNotFound*>(&e))
        return TPortErrorKind::NotFound;
    if (dynamic_cast<const EPortInUse*>(&e))
        return TPortErrorKind::InUse;
    if (dynamic_cast<const EPortNoPermission*>(&e))
        return TPortErrorKind::NoPermission;
    if (dynamic_cast<const EPortNotSerial*>(&e))
        return TPortErrorKind::NotSerial;
    return TPortErrorKind::IO;
}

QString PortProblemText(const ESerialPortError& e, int comNumber)
{
    const QString com = QStringLiteral("COM%1").arg(comNumber);
    const QString choose =
        QStringLiteral("Use Select COM Port... in the Options menu to set a valid serial port.");
    QString text;
    switch (PortErrorKindOf(e)) {
    case TPortErrorKind::NotFound:
        text = QStringLiteral("The configured serial port (%1) could not be found.\r\r").arg(com) +
               choose;
        break;
    case TPortErrorKind::InUse:
        text = QStringLiteral("The serial port %1 is in use by another program.\r\rClose the other "
                              "program, or choose another port with Select COM Port... in the "
                              "Options menu.")
                   .arg(com);
        break;
    case TPortErrorKind::NoPermission:
        text = QStringLiteral("You are not allowed to use the serial port %1.\r\rAsk the system's "
                              "administrator to add your user to the group that owns the port, "
                              "then log in again.")
                   .arg(com);
        break;
    case TPortErrorKind::NotSerial:
        text = QStringLiteral("The configured port %1 is not a serial port.\r\r").arg(com) + choose;
        break;
    case TPortErrorKind::IO:
        text = QStringLiteral("The serial port %1 failed.\r\rCheck that the adapter is plugged in "
                              "and try again.")
                   .arg(com);
        break;
    }
    return text + QStringLiteral("\r\r") + e.message();
}
