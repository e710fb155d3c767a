// The configuration file format, its checks and its atomic write; the transfer status line.
#include "FullDisk.h"
#include "TempDir.h"
#include "pd_configfile.h"
#include "pd_transferprogress.h"

#include <gtest/gtest.h>

namespace {

QByteArray imageOf(int registers)
{
    QByteArray image;
    for (int i = 0; i < 2 * registers; ++i)
        image += char(i * 7 + 3);
    return image;
}

QString refusal(const QByteArray& file, int registers)
{
    try {
        ConfigImageFromFileBytes(file, registers);
        return QStringLiteral("accepted");
    } catch (const EConfigFileError& e) {
        return e.message();
    }
}

class ConfigFile : public TTempDirTest
{
};

} // namespace

TEST(ConfigFileFormat, TheDeviceSizeRegisterMustGiveOneTo384Registers)
{
    EXPECT_EQ(ConfigImageRegisters(832), 384);
    EXPECT_EQ(ConfigImageRegisters(833), 384);
    EXPECT_EQ(ConfigImageRegisters(66), 1);
    for (int bad : {65535, 834, 65, 64, 0}) {
        SCOPED_TRACE(bad);
        try {
            ConfigImageRegisters(bad);
            ADD_FAILURE() << "accepted";
        } catch (const EConfigFileError& e) {
            EXPECT_TRUE(
                e.message().contains(QStringLiteral("configuration size of %1 bytes").arg(bad)));
        }
    }
    EXPECT_EQ(FirmwareVersionText(261), QStringLiteral("2.61"));
    EXPECT_EQ(FirmwareVersionText(1005), QStringLiteral("10.05"));
}

TEST(ConfigFileFormat, EachRefusedFileGetsItsMessage)
{
    const QByteArray image = imageOf(10);
    const QByteArray file = ConfigFileBytes(image);
    ASSERT_EQ(file.size(), 14 + 20);
    EXPECT_EQ(file.left(14), QByteArray("RV-500 HDT 001"));
    EXPECT_EQ(ConfigImageFromFileBytes(file, 10), image);
    // Extra bytes after the image are ignored, up to the largest configuration an RV-500 has.
    EXPECT_EQ(ConfigImageFromFileBytes(file + "tail", 10), image);
    EXPECT_EQ(ConfigImageFromFileBytes(file.leftJustified(ConfigFileMaxSize, 'x'), 10), image);

    EXPECT_EQ(refusal(file.left(13), 10), ConfigSizeMessage);
    EXPECT_EQ(refusal(file.left(33), 10), ConfigSizeMessage);
    EXPECT_EQ(refusal(file.leftJustified(ConfigFileMaxSize + 1, 'x'), 10), ConfigSizeMessage);
    for (int i = 0; i < 14; ++i) {
        QByteArray foreign = file;
        foreign[i] = char(foreign[i] ^ 0x20);
        EXPECT_EQ(refusal(foreign, 10), ConfigCompatibilityMessage) << i;
    }
    // A foreign file is named as such even when it is also short.
    EXPECT_EQ(refusal("RV-500 HDT 002", 10), ConfigCompatibilityMessage);
    EXPECT_EQ(ConfigSizeMessage,
              QStringLiteral("The selected configuration file appears to have an "
                             "incorrect size. Please retry the operation."));
    EXPECT_EQ(ConfigCompatibilityMessage,
              QStringLiteral("The selected configuration file appears not to be compatible with "
                             "this device. Please retry the operation."));
}

TEST_F(ConfigFile, IsWrittenWholeOrNotAtAll)
{
    const QByteArray image = imageOf(384);
    WriteConfigFile(path("a.rv5"), image);
    EXPECT_EQ(readFile("a.rv5"), ConfigFileBytes(image));
    EXPECT_EQ(ReadConfigFileHead(path("a.rv5")), ConfigFileBytes(image));

    // An older, longer file is replaced, not overwritten in place.
    writeFile("b.rv5", QByteArray(2000, 'o'));
    WriteConfigFile(path("b.rv5"), imageOf(2));
    EXPECT_EQ(readFile("b.rv5"), ConfigFileBytes(imageOf(2)));

    // A file that cannot be written is reported and leaves nothing behind.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("dir.rv5")));
    EXPECT_THROW(WriteConfigFile(path("dir.rv5"), image), EInOutError);
    try {
        WriteConfigFile(path("missing/c.rv5"), image);
        ADD_FAILURE() << "written";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.message().contains(path("missing/c.rv5"))) << e.what();
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2);
    EXPECT_THROW(ReadConfigFileHead(path("none.rv5")), EInOutError);
}

TEST(TransferProgress, OneStatusLineForEveryTransfer)
{
    const TLinkRate plain{false, 0, 9600};
    const TLinkRate session{true, 57600, 9600};
    // 100 of 400 registers after 65 s: 195 s to go.
    const TTransferProgress quarter{100, 100, 400};
    EXPECT_EQ(TransferStatusLine(quarter, 65000, true, plain),
              QStringLiteral("3 min 15 sec remaining (9600 baud)"));
    EXPECT_EQ(TransferStatusLine(quarter, 65000, true, session),
              QStringLiteral("3 min 15 sec remaining (auto 57600 baud)"));
    EXPECT_EQ(TransferStatusLine(quarter, 65000, false, plain),
              QStringLiteral("Elapsed time: 01 min:05 sec (9600 baud)"));
    EXPECT_EQ(TransferStatusLine({0, 0, 400}, 5000, true, plain), std::nullopt);
    EXPECT_EQ(TransferStatusLine({0, 0, 400}, 5000, false, session),
              QStringLiteral("Elapsed time: 00 min:05 sec (auto 57600 baud)"));
    // Past the hour the minutes go on counting.
    EXPECT_EQ(TransferStatusLine({1, 1, 2}, 3723000, false, plain),
              QStringLiteral("Elapsed time: 62 min:03 sec (9600 baud)"));

    EXPECT_EQ(TransferPercent({32, 32, 70}), 46);
    EXPECT_EQ(TransferPercent({1, 1, 8}), 12); // 12.5 rounds to even
    EXPECT_EQ(TransferPercent({70, 70, 70}), 100);
    EXPECT_EQ(TransferPercent({0, 0, 0}), 0);
}

namespace {
class ConfigFileFullDisk : public TFullDiskTest
{
};
} // namespace

TEST_P(ConfigFileFullDisk, KeepsTheOldFileAndNamesTheReason)
{
    const QByteArray old = ConfigFileBytes(imageOf(10));
    const TFullDiskRun run =
        Run([&](const QString& dir) { WritePlainFile(dir + QStringLiteral("/a.rv5"), old); },
            [](const QString& dir) {
                WriteConfigFile(dir + QStringLiteral("/a.rv5"), imageOf(384));
                return QString();
            });
    RV_SKIP_OR_FAIL_UNLESS_RAN(run);
    EXPECT_EQ(run.Files, (std::map<QString, QByteArray>{{QStringLiteral("a.rv5"), old}}));
    EXPECT_EQ(run.Reported,
              QStringLiteral("The configuration file %1/a.rv5 could not be written: %2")
                  .arg(run.Folder, Reason()));
}
RV_FULL_DISK_WAYS(ConfigFileFullDisk);
