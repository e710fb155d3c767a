#pragma once
// Writes that really fail, as on a full disk, for the tests of every file writer.
//
// The save runs in a child process (fork), so that the failure stays there:
//   - FileSizeLimit: the child's RLIMIT_FSIZE is set and SIGXFSZ ignored, so that a write past
//     the limit fails with EFBIG ("File too large"). Needs no privilege and always runs.
//   - SmallTmpfs: the child mounts a small tmpfs in a mount namespace of its own (a user
//     namespace as well when not root) and fills it, so that a write fails with ENOSPC ("No
//     space left on device"). Skipped where the system does not permit the mount.
// The child prepares the folder with ordinary writes, makes writes fail, runs the save and hands
// back the text the save reported together with every file of the folder, byte for byte.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>

enum class TFullDiskWay { FileSizeLimit, SmallTmpfs };

// The system's reason for a write that fails this way.
QString FullDiskReason(TFullDiskWay way);
std::string FullDiskWayName(const ::testing::TestParamInfo<TFullDiskWay>& info);

struct TFullDiskRun
{
    std::optional<QString> Skipped;      // why the way is not available here
    QString Folder;                      // the folder the child prepared and saved in
    QString Reported;                    // what the save reported; empty: nothing
    std::map<QString, QByteArray> Files; // the folder after the save (file name, bytes)
    QString ChildFault;                  // the child ended otherwise than planned
};

// Runs prepare(folder) with ordinary writes, then save(folder) with writes failing past
// fileSizeLimit bytes of a file (FileSizeLimit), or with the file system full but for the
// slack of the last page of each prepared file (SmallTmpfs). save returns what the code under
// test reported; an exception escaping from it is reported by its message.
TFullDiskRun RunOnFullDisk(TFullDiskWay way, const std::function<void(const QString&)>& prepare,
                           const std::function<QString(const QString&)>& save,
                           qint64 fileSizeLimit = 0);

// A test run once for each way of failing.
class TFullDiskTest : public ::testing::TestWithParam<TFullDiskWay>
{
  protected:
    TFullDiskRun Run(const std::function<void(const QString&)>& prepare,
                     const std::function<QString(const QString&)>& save, qint64 fileSizeLimit = 0)
    {
        return RunOnFullDisk(GetParam(), prepare, save, fileSizeLimit);
    }
    QString Reason() const { return FullDiskReason(GetParam()); }
};

#define RV_FULL_DISK_WAYS(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        , Suite, ::testing::Values(TFullDiskWay::FileSizeLimit, TFullDiskWay::SmallTmpfs),         \
        FullDiskWayName)

// Skips the test when the way is not available; a fault of the child fails it.
#define RV_SKIP_OR_FAIL_UNLESS_RAN(run)                                                            \
    do {                                                                                           \
        if ((run).Skipped)                                                                         \
            GTEST_SKIP() << (run).Skipped->toStdString();                                          \
        ASSERT_TRUE((run).ChildFault.isEmpty()) << (run).ChildFault.toStdString();                 \
    } while (false)

// Writes a file with ordinary writes (for the prepare step).
void WritePlainFile(const QString& path, const QByteArray& bytes);
