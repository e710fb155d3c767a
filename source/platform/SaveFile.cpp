#include "SaveFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every byte, or the system's reason of the first write that failed. A short write is not a
// failure yet: the next write tells whether the disk is full.
TWriteFailure writeAll(int fd, QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return qt_error_string(errno);
        p += written;
        left -= written;
    }
    return std::nullopt;
}

// Some file systems (network shares, quotas, delayed allocation) report a full disk only when
// the data are synced; a file that cannot be synced at all is no failure.
TWriteFailure syncData(int fd)
{
    if (::fdatasync(fd) == 0 || errno == EINVAL || errno == ENOTSUP)
        return std::nullopt;
    return qt_error_string(errno);
}

} // namespace

TWriteFailure SaveWholeFile(const QString& fileName, QByteArrayView bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    // The bytes go to the temporary file's descriptor, past QSaveFile's own buffer, whose
    // failures its commit() would not see.
    TWriteFailure failure = writeAll(file.handle(), bytes);
    if (!failure)
        failure = syncData(file.handle());
    if (failure) {
        file.cancelWriting(); // the temporary file goes, the old file stays
        return failure;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

TWriteFailure AppendWhole(const QString& fileName, QByteArrayView bytes)
{
    const QByteArray path = QFile::encodeName(fileName);
    bool created = false;
    int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = fd >= 0;
    }
    if (fd < 0)
        return qt_error_string(errno);
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return qt_error_string(error);
    }
    TWriteFailure failure = writeAll(fd, bytes);
    if (failure)
        (void)::ftruncate(fd, st.st_size);
    if (::close(fd) != 0 && errno != EINTR && !failure) {
        failure = qt_error_string(errno);
        (void)::truncate(path.constData(), st.st_size);
    }
    if (failure && created)
        ::unlink(path.constData());
    return failure;
}
