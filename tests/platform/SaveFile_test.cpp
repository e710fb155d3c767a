// Files written whole or not at all, on a disk that really fills up.
#include "FullDisk.h"
#include "SaveFile.h"
#include "TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

class SaveFile : public TTempDirTest
{
};

TEST_F(SaveFile, ReplacesAndAppendsOrNamesTheSystemsReason)
{
    writeFile("a.txt", "old content that is longer");
    EXPECT_EQ(SaveWholeFile(path("a.txt"), "new"), std::nullopt);
    EXPECT_EQ(AppendWhole(path("a.txt"), " and more"), std::nullopt);
    EXPECT_EQ(AppendWhole(path("b.log"), "first"), std::nullopt);
    EXPECT_EQ(readFile("a.txt"), "new and more");
    EXPECT_EQ(readFile("b.log"), "first");

    EXPECT_EQ(AppendWhole(path("missing/c.log"), "x"), qt_error_string(ENOENT));
    EXPECT_NE(SaveWholeFile(path("missing/c.txt"), "x"), std::nullopt);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.txt", "b.log"}));
}

// A save keeps what the file was: its owner and group (when root saves a user's file), its
// mode (a read-only file stays read-only), and a link stays a link to the new content.
TEST_F(SaveFile, ASaveKeepsTheFilesOwnerGroupModeAndLink)
{
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? 65534 : ::geteuid(); // root saves a file of nobody's
    const gid_t group = root ? 65534 : ::getegid();
    struct Case
    {
        const char* name;
        mode_t mode;
    };
    const Case cases[] = {{"read-only", 0444}, {"shared with the group", 0664}, {"private", 0600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("f.txt", "old");
        const QByteArray file = QFile::encodeName(path("f.txt"));
        ASSERT_EQ(::chown(file.constData(), user, group), 0);
        ASSERT_EQ(::chmod(file.constData(), c.mode), 0);
        const TWriteFailure failure = SaveWholeFile(path("f.txt"), "new");
        struct stat st
        {
        };
        ASSERT_EQ(::stat(file.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, user);
        EXPECT_EQ(st.st_gid, group);
        if (root || (c.mode & S_IWUSR)) {
            EXPECT_EQ(failure, std::nullopt);
            EXPECT_EQ(readFile("f.txt"), "new");
        } else { // a user's own read-only file is not theirs to overwrite
            EXPECT_EQ(failure, qt_error_string(EACCES));
            EXPECT_EQ(readFile("f.txt"), "old");
        }
        ASSERT_EQ(::unlink(file.constData()), 0);
    }

    writeFile("target.txt", "old");
    ASSERT_TRUE(QFile::link("target.txt", path("link.txt")));
    EXPECT_EQ(SaveWholeFile(path("link.txt"), "new"), std::nullopt);
    EXPECT_TRUE(QFileInfo(path("link.txt")).isSymLink());
    EXPECT_EQ(readFile("target.txt"), "new");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"link.txt", "target.txt"}));
}

namespace {
class SaveFileFullDisk : public TFullDiskTest
{
};
} // namespace

TEST_P(SaveFileFullDisk, ASaveThatFailsKeepsTheOldFile)
{
    struct Case
    {
        const char* name;
        qsizetype size;
        qint64 fileSizeLimit; // with the file size limit: the bytes that still fit
    };
    const Case cases[] = {
        {"a small file, no byte fits", 100, 0},
        {"a small file, half of it fits", 100, 50},
        {"a file larger than any write buffer", 40000, 20000},
    };
    const QByteArray old = "the old content\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFullDiskRun run =
            Run([&](const QString& dir) { WritePlainFile(dir + QStringLiteral("/f.txt"), old); },
                [&](const QString& dir) {
                    return SaveWholeFile(dir + QStringLiteral("/f.txt"), QByteArray(c.size, 'n'))
                        .value_or(QString());
                },
                c.fileSizeLimit);
        RV_SKIP_OR_FAIL_UNLESS_RAN(run);
        EXPECT_EQ(run.Reported, Reason());
        EXPECT_EQ(run.Files, (std::map<QString, QByteArray>{{QStringLiteral("f.txt"), old}}));
    }
}

TEST_P(SaveFileFullDisk, AnAppendThatFailsLeavesTheFileAsItWas)
{
    struct Case
    {
        const char* name;
        std::optional<QByteArray> old;
        qint64 fileSizeLimit;
    };
    // 4093 bytes leave three bytes free in the file's last page of a full tmpfs, as the file
    // size limit does: the line is written in part before the write fails.
    const Case cases[] = {
        {"part of the line fits", QByteArray(4093, 'o'), 4096},
        {"a new file, no byte fits", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TFullDiskRun run = Run(
            [&](const QString& dir) {
                if (c.old)
                    WritePlainFile(dir + QStringLiteral("/data.log"), *c.old);
            },
            [&](const QString& dir) {
                return AppendWhole(dir + QStringLiteral("/data.log"), "1,2,3,4,5,6,7,8,9\r\n")
                    .value_or(QString());
            },
            c.fileSizeLimit);
        RV_SKIP_OR_FAIL_UNLESS_RAN(run);
        EXPECT_EQ(run.Reported, Reason());
        std::map<QString, QByteArray> expected;
        if (c.old)
            expected[QStringLiteral("data.log")] = *c.old;
        EXPECT_EQ(run.Files, expected);
    }
}
RV_FULL_DISK_WAYS(SaveFileFullDisk);
