/*
 * Runs a save routine in a forked child whose disk runs out, so tests can see what the routine
 * reports and which files it leaves behind. The child either mounts a 256k tmpfs on the folder
 * inside a mount namespace of its own and fills it, or caps the size of the files it may write. It
 * then sends a tag, the reported text and each file's name and bytes, written with QDataStream,
 * through a pipe. The parent reads the pipe with a timeout, reaps the child and decodes the report
 * into a TFullDiskRun, which is marked skipped when the system refuses the mount and faulted when
 * anything else fails.
 */
#include "FullDisk.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The file that fills the tmpfs; the report leaves it out, so only the routine's own files show.
const char FillerName[] = "tmpfs-filler";

// Writes until every byte is out and retries on EINTR; a zero or failed write gives false.
bool writeAllTo(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t w = ::write(fd, p, size_t(left));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        left -= w;
    }
    return true;
}

bool writeProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = writeAllTo(fd, text);
    ::close(fd);
    return ok;
}

// A mount namespace of the child's own with a small tmpfs on the folder; the reason when the
// system does not permit it.
std::optional<QString> mountSmallTmpfs(const QString& folder)
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // Root needs only a new mount namespace; anyone else also gets a user namespace, which grants
    // the right to mount inside it.
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return QStringLiteral("no mount namespace: ") + qt_error_string(errno);
    // The caller's uid and gid are mapped to root inside the namespace; an unprivileged process
    // has to deny setgroups before it may write the gid map.
    if (uid != 0 &&
        !(writeProcFile("/proc/self/setgroups", "deny") &&
          writeProcFile("/proc/self/uid_map", QByteArray::number(uid).prepend("0 ") + " 1") &&
          writeProcFile("/proc/self/gid_map", QByteArray::number(gid).prepend("0 ") + " 1")))
        return QStringLiteral("no user mapping: ") + qt_error_string(errno);
    // Making every mount private keeps the tmpfs from reaching the parent's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mounts not private: ") + qt_error_string(errno);
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=256k,mode=0700") != 0)
        return QStringLiteral("no tmpfs: ") + qt_error_string(errno);
    return std::nullopt;
}

// Fills the file system of the folder to its last page.
void fillUp(const QString& folder)
{
    // Writes 4096-byte blocks until a write fails; if the file cannot be opened, the folder is
    // left unfilled.
    const int fd = ::open(QFile::encodeName(folder + u'/' + QLatin1String(FillerName)).constData(),
                          O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    ::close(fd);
}

QByteArray runChild(TFullDiskWay way, const QString& folder,
                    const std::function<void(const QString&)>& prepare,
                    const std::function<QString(const QString&)>& save, qint64 fileSizeLimit)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    // The mount comes before prepare, so the prepared files land on the tmpfs.
    if (way == TFullDiskWay::SmallTmpfs) {
        if (const auto why = mountSmallTmpfs(folder)) {
            stream << QStringLiteral("skip") << *why;
            return out;
        }
    }
    QString reported;
    try {
        prepare(folder);
        // Prepare has already run with room to spare; only the save meets the full disk.
        if (way == TFullDiskWay::SmallTmpfs) {
            fillUp(folder);
        } else {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // An exception from save becomes the reported text; only one from prepare turns the run
        // into a fault.
        try {
            reported = save(folder);
        } catch (const std::exception& e) {
            reported = QString::fromUtf8(e.what());
        }
    } catch (const std::exception& e) {
        stream << QStringLiteral("fault") << QString::fromUtf8(e.what());
        return out;
    }
    stream << QStringLiteral("ran") << reported;
    // Names are sorted and include hidden files, and the count leaves out the filler so the reader
    // expects exactly as many name and bytes pairs as follow.
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    stream << qint32(names.size() - names.count(QLatin1String(FillerName)));
    for (const QString& name : names) {
        if (name == QLatin1String(FillerName))
            continue;
        QFile f(folder + u'/' + name);
        stream << name << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return out;
}

} // namespace

QString FullDiskReason(TFullDiskWay way)
{
    // The system message for the error that writes fail with in each way: EFBIG under the size
    // limit, ENOSPC on the full tmpfs.
    return qt_error_string(way == TFullDiskWay::FileSizeLimit ? EFBIG : ENOSPC);
}

std::string FullDiskWayName(const ::testing::TestParamInfo<TFullDiskWay>& info)
{
    return info.param == TFullDiskWay::FileSizeLimit ? "FileSizeLimit" : "SmallTmpfs";
}

void WritePlainFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed open, a short write or a failed flush throws; when that happens inside prepare,
    // runChild reports it as a fault.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        throw std::runtime_error("cannot prepare " + path.toStdString());
}

TFullDiskRun RunOnFullDisk(TFullDiskWay way, const std::function<void(const QString&)>& prepare,
                           const std::function<QString(const QString&)>& save, qint64 fileSizeLimit)
{
    TFullDiskRun run;
    // Only the child mounts, inside its own namespace, so the parent can remove this folder on
    // return.
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/disk");
    run.Folder = folder;
    if (!tmp.isValid() || !QDir().mkpath(folder)) {
        run.ChildFault = QStringLiteral("no temporary folder");
        return run;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        run.ChildFault = QStringLiteral("pipe: ") + qt_error_string(errno);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.ChildFault = QStringLiteral("fork: ") + qt_error_string(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    // The child sends its whole report and leaves with _exit, skipping the parent's exit handlers;
    // status 3 marks a failed send.
    if (pid == 0) {
        ::close(fds[0]);
        const bool sent = writeAllTo(fds[1], runChild(way, folder, prepare, save, fileSizeLimit));
        ::_exit(sent ? 0 : 3);
    }
    ::close(fds[1]);
    QByteArray received;
    char buffer[65536];
    // Reads until end of file, which comes when the child exits; the parent has already closed its
    // write end, or end of file would never arrive.
    for (;;) {
        // A child stuck on a lock it inherited in a held state would hang the test for ever.
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, 60000);
        if (ready < 0 && errno == EINTR)
            continue;
        // No data for 60 seconds kills the child; it is still reaped below before the fault is
        // returned.
        if (ready <= 0) {
            ::kill(pid, SIGKILL);
            run.ChildFault = QStringLiteral("the child did not finish");
            break;
        }
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    ::close(fds[0]);
    int status = 0;
    // Retried on EINTR, so the child is always reaped, including after SIGKILL.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!run.ChildFault.isEmpty())
        return run;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.ChildFault = QStringLiteral("the child ended with status %1").arg(status);
        return run;
    }
    // The report holds a tag and a text; a ran report then holds a count and that many name and
    // bytes pairs, and a short stream leaves the status not Ok.
    QDataStream in(received);
    QString tag;
    QString text;
    in >> tag >> text;
    if (tag == QLatin1String("skip")) {
        run.Skipped = text;
        return run;
    }
    if (tag != QLatin1String("ran")) {
        run.ChildFault = QStringLiteral("the child failed: ") + text;
        return run;
    }
    run.Reported = text;
    qint32 count = 0;
    in >> count;
    for (qint32 i = 0; i < count; ++i) {
        QString name;
        QByteArray bytes;
        in >> name >> bytes;
        run.Files[name] = bytes;
    }
    if (in.status() != QDataStream::Ok)
        run.ChildFault = QStringLiteral("the child's report is incomplete");
    return run;
}
