#include "SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

TWriteFailure systemReason(int error)
{
    return qt_error_string(error);
}

// A descriptor closed on every path; Close() reports the failure that a deferred write may
// only show at close.
class TFileDescriptor
{
  public:
    explicit TFileDescriptor(int fd) : FFd(fd) {}
    ~TFileDescriptor()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    void Reset(int fd)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }
    int Get() const { return FFd; }
    bool IsOpen() const { return FFd >= 0; }
    TWriteFailure Close()
    {
        const int fd = std::exchange(FFd, -1);
        if (::close(fd) != 0 && errno != EINTR)
            return systemReason(errno);
        return std::nullopt;
    }

  private:
    int FFd;
};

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
            return systemReason(errno);
        p += written;
        left -= written;
    }
    return std::nullopt;
}

// A sync that the file system cannot do at all is no failure.
bool unsupported(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EROFS;
}

// Some file systems (network shares, quotas, delayed allocation) report a full disk only when
// the data are synced.
TWriteFailure syncData(int fd)
{
    if (::fdatasync(fd) == 0 || unsupported(errno))
        return std::nullopt;
    return systemReason(errno);
}

// A file's new name lives in its folder: until the folder is synced, a power cut can take the
// name away even though the data reached the disk.
TWriteFailure syncFolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? "/" : path.left(slash);
    TFileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen())
        return systemReason(errno);
    if (::fsync(dir.Get()) != 0 && !unsupported(errno))
        return systemReason(errno);
    return dir.Close();
}

// The file a save replaces: a symbolic link is followed, so that the link stays and its target
// gets the new content.
QByteArray finalPath(const QString& fileName)
{
    QFileInfo file(fileName);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return QFile::encodeName(file.isSymLink() ? fileName : file.filePath());
}

// A new file beside the final one, with the mode a new file gets (the process's umask applies);
// -1 with errno set when none could be made.
int createTemporary(const QByteArray& finalName, QByteArray& name)
{
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = finalName + '.';
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The replaced file's owner, group and mode pass to its successor: a save by root neither gives
// the user's file to root nor makes a read-only file writable. Handing a file to another owner
// is root's alone; anyone else keeps the file as their own.
TWriteFailure keepOwnerAndMode(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM)
        return systemReason(errno);
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return systemReason(errno);
    return std::nullopt;
}

} // namespace

TWriteFailure SaveWholeFile(const QString& fileName, QByteArrayView bytes)
{
    const QByteArray target = finalPath(fileName);
    struct stat old
    {
    };
    const bool replacing = ::stat(target.constData(), &old) == 0;
    // A file its user may not write stays as it is, although the folder would let a new file
    // take its name.
    if (replacing && ::access(target.constData(), W_OK) != 0)
        return systemReason(errno);
    QByteArray temporary;
    TFileDescriptor file(createTemporary(target, temporary));
    if (!file.IsOpen())
        return systemReason(errno);
    TWriteFailure failure = replacing ? keepOwnerAndMode(file.Get(), old) : std::nullopt;
    if (!failure)
        failure = writeAll(file.Get(), bytes);
    if (!failure)
        failure = syncData(file.Get());
    if (const TWriteFailure closed = file.Close(); !failure)
        failure = closed;
    if (!failure && ::rename(temporary.constData(), target.constData()) != 0)
        failure = systemReason(errno);
    if (failure) {
        ::unlink(temporary.constData()); // the old file stays
        return failure;
    }
    return syncFolderOf(target);
}

TWriteFailure AppendWhole(const QString& fileName, QByteArrayView bytes)
{
    const QByteArray path = QFile::encodeName(fileName);
    bool created = false;
    TFileDescriptor file(::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!file.IsOpen() && errno == ENOENT) {
        file.Reset(
            ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        created = file.IsOpen();
    }
    if (!file.IsOpen())
        return systemReason(errno);
    struct stat st
    {
    };
    if (::fstat(file.Get(), &st) != 0)
        return systemReason(errno);
    TWriteFailure failure = writeAll(file.Get(), bytes);
    // A new file is as much a new name as a saved one: its bytes and its name reach the disk
    // before the append reports success.
    if (!failure && created)
        failure = syncData(file.Get());
    if (failure)
        (void)::ftruncate(file.Get(), st.st_size);
    if (const TWriteFailure closed = file.Close(); closed && !failure) {
        failure = closed;
        (void)::truncate(path.constData(), st.st_size);
    }
    if (!failure && created)
        failure = syncFolderOf(path);
    if (failure && created)
        ::unlink(path.constData());
    return failure;
}
