// Configuration files saved from and loaded into the simulated RV-500, and the EEPROM maps.
#include "DeviceFixture.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
using K = TSimJournalEntry::TKind;
using F = TSimFault::TKind;

QByteArray imageBytes(const std::vector<std::uint16_t>& words)
{
    QByteArray bytes;
    for (std::uint16_t w : words) {
        bytes += char(w >> 8);
        bytes += char(w & 0xFF);
    }
    return bytes;
}

class ConfigTransfer : public TDeviceFixture
{
  protected:
    void start(int version = 0, const TSimMemoryOptions& memory = {})
    {
        TDeviceFixture::start(version, memory);
        sim->WithDevice([](TSimDevice& d) { d.Rv500.ResetSilenceMs = 0; });
        // The reset word is not answered: the pause outlasts the master's wait for an answer.
        tier->Pauses.AfterReset = 500;
        tier->Pauses.ConfigPagePresend = 20;
    }
    QByteArray deviceImage(int registers = 384) { return imageBytes(regs(32800, registers)); }
    // Presets that reached the EEPROM.
    int eepromWrites()
    {
        int n = 0;
        for (const auto& e : sim->Journal(K::Request)) {
            const int fn = std::uint8_t(e.Bytes[1]);
            const int start = std::uint8_t(e.Bytes[2]) << 8 | std::uint8_t(e.Bytes[3]);
            n += fn == 0x10 && start >= 32768;
        }
        return n;
    }
    std::vector<std::uint16_t> commands()
    {
        std::vector<std::uint16_t> words;
        for (const TSimCommand& c : device().Commands)
            words.push_back(c.Word);
        return words;
    }
    int violations() { return int(device().Violations.size()); }
    QStringList boxTexts()
    {
        QStringList texts;
        for (const auto& b : ui->boxes)
            texts << b.request.text;
        return texts;
    }
};

} // namespace

TEST_F(ConfigTransfer, SavedFileLoadsBackByteForByte)
{
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        start(version);
        const QString file = path(QStringLiteral("v%1.rv5").arg(version));
        tier->SaveConfigFile(file, true);
        const QByteArray saved = readFile(QFileInfo(file).fileName());
        ASSERT_EQ(saved.size(), 14 + 2 * 384);
        EXPECT_EQ(saved, ConfigFileBytes(deviceImage()));
        // Four reads of at most 120 registers, with the remaining time on the progress box.
        EXPECT_EQ(logs->dlgWaitProgress->StatusMessage2().endsWith(
                      QStringLiteral(" remaining (9600 baud)")),
                  true)
            << logs->dlgWaitProgress->StatusMessage2().toStdString();
        EXPECT_FALSE(logs->dlgWaitProgress->IsShown());
        EXPECT_EQ(master->OnProgress, nullptr);

        // Someone changes the configuration, and a page writes another power mode and bus delay;
        // loading the file brings it all back.
        sim->SetRegisters(33056, {0x4000, 0, 0x4100, 0});
        sim->SetRegisters(32938, {0x5858, 0x5858});
        master->WriteWordValue(1, SimRamAddress(version, kSimPowerModeRegister), 1, 1, true);
        master->WriteWordValue(1, SimRamAddress(version, kSimBusDelayRegister), 5, 1, true);
        sim->ClearJournal();
        tier->LoadConfigFileFrom(file);
        EXPECT_EQ(deviceImage(), saved.mid(14));
        EXPECT_EQ(eepromWrites(), 12); // pages of 32 registers
        EXPECT_EQ(violations(), 0);
        EXPECT_TRUE(ui->boxes.size() == 1 &&
                    ui->boxes[0].request.text == QStringLiteral("Configuration file successfully "
                                                                "uploaded"))
            << boxTexts().join(u'|').toStdString();
        // The clock words, then the reset word, went out after the image.
        const auto words = commands();
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(words.back(), 40040);
        EXPECT_EQ(std::count(words.begin(), words.end(), EEPROMGuardWord), 12);
        EXPECT_EQ(tier->FLastConfigDir, tmp.path() + u'/');
        EXPECT_FALSE(logs->dlgWaitProgress->IsShown());

        // Saved again, the file is the same.
        tier->SaveConfigFile(path("again.rv5"), false);
        EXPECT_EQ(readFile("again.rv5"), saved);
        ui->boxes.clear();
        TearDown();
    }
}

TEST_F(ConfigTransfer, ShorterImagesFollowTheDevicesSizeRegister)
{
    TSimMemoryOptions memory;
    memory.ConfigSizeBytes = 2 * (32 + 70); // 70 registers: pages of 32, 32 and 6
    start(0, memory);
    tier->SaveConfigFile(path("short.rv5"), false);
    const QByteArray saved = readFile("short.rv5");
    ASSERT_EQ(saved.size(), 14 + 140);
    sim->SetRegisters(32868, {1, 2});
    sim->ClearJournal();
    // Extra bytes behind the image are ignored.
    writeFile("long.rv5", saved + "extra");
    tier->LoadConfigFileFrom(path("long.rv5"));
    EXPECT_EQ(deviceImage(70), saved.mid(14));
    EXPECT_EQ(reg(32870), 0xFFFF); // nothing beyond the image
    EXPECT_EQ(eepromWrites(), 3);
}

TEST_F(ConfigTransfer, EachRefusalIsShownAndNothingIsWritten)
{
    struct Case
    {
        const char* name;
        std::uint16_t sizeRegister;
        QByteArray file; // empty: the good file
        QString message;
    };
    start();
    tier->SaveConfigFile(path("good.rv5"), false);
    const QByteArray good = readFile("good.rv5");
    QByteArray foreign = good;
    foreign[7] = 'X';
    const QString size = ConfigSizeMessage;
    const QString compatible = ConfigCompatibilityMessage;
    const Case cases[] = {
        {"13 bytes", 832, good.left(13), size},
        {"one byte short", 832, good.left(good.size() - 1), size},
        {"foreign", 832, foreign, compatible},
        {"oversized", 832, good + "x", size},
        {"erased size register", 65535, good, "configuration size of 65535 bytes"},
        {"size too small", 64, good, "configuration size of 64 bytes"},
        {"size too large", 900, good, "configuration size of 900 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim->SetRegisters(32779, {c.sizeRegister});
        writeFile("try.rv5", c.file);
        sim->ClearJournal();
        ui->boxes.clear();
        tier->FLastConfigDir.clear();
        tier->LoadConfigFileFrom(path("try.rv5"));
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_EQ(ui->boxes[0].request.type, TMsgDlgType::mtError);
        EXPECT_TRUE(ui->boxes[0].request.text.contains(c.message))
            << ui->boxes[0].request.text.toStdString();
        EXPECT_EQ(eepromWrites(), 0);
        EXPECT_TRUE(commands().empty());
        EXPECT_EQ(tier->FLastConfigDir, tmp.path() + u'/');
        EXPECT_FALSE(logs->dlgWaitProgress->IsShown());
    }
    // A device with an erased size register cannot be saved from either, and no file appears.
    sim->SetRegisters(32779, {65535});
    EXPECT_THROW(tier->SaveConfigFile(path("erased.rv5"), true), EConfigFileError);
    EXPECT_FALSE(QFile::exists(path("erased.rv5")));
    EXPECT_FALSE(logs->dlgWaitProgress->IsShown());
}

TEST_F(ConfigTransfer, AnotherFirmwareIsLoadedOnlyWhenTheUserSaysYes)
{
    start();
    tier->SaveConfigFile(path("old.rv5"), false);
    QByteArray file = readFile("old.rv5");
    file[14 + 4] = 0; // firmware 0.98 ...
    file[14 + 5] = 98;
    file[14 + 3] = 7; // ... and another unit word
    file[14 + 200] = 'Q';
    writeFile("old.rv5", file);
    const auto before = deviceImage();

    ui->answers = {mrNo};
    tier->LoadConfigFileFrom(path("old.rv5"));
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text,
              QStringLiteral("The selected configuration file is from firmware version 0.98, but "
                             "the device has firmware version 1.23. Loading this configuration "
                             "file may result in device malfunction.\r\rDO NOT continue this "
                             "operation unless you fully understand the ramifications of loading "
                             "this configuration file.\r\rContinue?"));
    EXPECT_EQ(deviceImage(), before);
    EXPECT_FALSE(logs->dlgWaitProgress->IsShown());

    ui->boxes.clear();
    ui->answers = {mrYes};
    tier->LoadConfigFileFrom(path("old.rv5"));
    QByteArray expected = file.mid(14);
    expected.replace(0, 6, before.left(6)); // words 1 and 2 stay the device's own
    EXPECT_EQ(deviceImage(), expected);
    EXPECT_EQ(ui->boxes.size(), 2u);
}

TEST_F(ConfigTransfer, AFailedEEPROMWriteIsReportedAndPassedOn)
{
    start();
    tier->SaveConfigFile(path("c.rv5"), false);
    sim->InjectFault({F::Silence, -1});
    // The firmware read fails first: no box, the exception goes to the queue.
    EXPECT_THROW(tier->LoadConfigFileFrom(path("c.rv5")), EModbusTimeout);
    EXPECT_TRUE(ui->boxes.empty());
    sim->ClearFaults();
    // The third page is refused.
    sim->WithDevice([](TSimDevice& d) {
        d.AddWriteHook(
            [n = 0](TSimDevice&, const TSimRequest&, int start,
                    const std::vector<std::uint16_t>&) mutable -> std::optional<TSimReply> {
                if (start >= 32864 && start < 32896 && n++ == 0)
                    return TSimReply::Silent();
                return std::nullopt;
            });
    });
    EXPECT_THROW(tier->LoadConfigFileFrom(path("c.rv5")), EModbusTimeout);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.text,
              QStringLiteral("Failure on writing device configuration. Device may be in an "
                             "inconsistent state. Please try loading again."));
    EXPECT_EQ(master->OnProgress, nullptr);
    EXPECT_FALSE(logs->dlgWaitProgress->IsShown());
    const auto words = commands();
    EXPECT_EQ(std::count(words.begin(), words.end(), 40040), 0);
}

TEST_F(ConfigTransfer, SaveAsProposesTheWellFolderAndReportsAFailure)
{
    start();
    const QRegularExpression proposed(
        QStringLiteral(".*/home/Ostra log data/RV-500/NO_WELLNAME/config\\d{12}\\.rv5$"));
    ui->inputs = {std::optional<QString>(QStringLiteral("mine"))};
    tier->SaveConfigFileAs();
    ASSERT_EQ(ui->prompts.size(), 1u);
    EXPECT_TRUE(ui->prompts[0].save);
    EXPECT_EQ(ui->prompts[0].caption, QStringLiteral("Save RV5 Configuration File"));
    EXPECT_TRUE(proposed.match(ui->prompts[0].folder).hasMatch())
        << ui->prompts[0].folder.toStdString();
    const QString saved = AppInfo->DataDir + QStringLiteral("NO_WELLNAME/mine.RV5");
    EXPECT_EQ(QFileInfo(saved).size(), 14 + 768);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Configuration file saved")});

    // A file that cannot be written is reported; no success box.
    ui->boxes.clear();
    WellName = QStringLiteral("Pad/7");
    QDir().mkpath(AppInfo->DataDir + QStringLiteral("Pad_7/taken.rv5"));
    ui->inputs = {std::optional<QString>(QStringLiteral("taken.rv5"))};
    tier->SaveConfigFileAs();
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].request.type, TMsgDlgType::mtError);
    EXPECT_TRUE(ui->boxes[0].request.text.contains(QStringLiteral("taken.rv5")));

    // Cancelled dialogs do nothing.
    ui->boxes.clear();
    ui->inputs = {std::nullopt, std::nullopt};
    tier->SaveConfigFileAs();
    tier->LoadConfigFile();
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(ui->prompts.back().caption, QStringLiteral("Load RV5 Configuration File"));
    EXPECT_EQ(ui->prompts.back().folder, AppInfo->DataDir);
}

TEST_F(ConfigTransfer, EEPROMMapsGoThroughGuardedPages)
{
    start(1);
    tier->Read_MapRange(1007);
    var(1007, 1347).DataStrValue = QStringLiteral("North pad");
    sim->ClearJournal();
    tier->Write_MapRangeEEPROM(1007);
    EXPECT_EQ(violations(), 0);
    EXPECT_EQ(eepromWrites(), 1);
    EXPECT_EQ(regs(32938, 5), (std::vector<std::uint16_t>{0x4E6F, 0x7274, 0x6820, 0x7061, 0x6400}));
    EXPECT_EQ(reg(32937), 0x2074); // " t" of the text around the well name is kept
    EXPECT_EQ(commands().back(), EEPROMGuardWord);

    // Map 1000: 62 registers from 33056, pages counted from the map's start.
    tier->Read_MapRange(1000);
    var(1000, 1251).DataValue = 250.0;
    sim->ClearJournal();
    tier->Write_MapRangeEEPROM(1000);
    EXPECT_EQ(eepromWrites(), 2);
    EXPECT_EQ(regs(33058, 2), (std::vector<std::uint16_t>{0x437A, 0}));
    EXPECT_EQ(violations(), 0);

    // A plain preset into the EEPROM is refused by the device.
    sim->ClearJournal();
    EXPECT_THROW(tier->Write_MapRange(1007), EModbusError);
    EXPECT_EQ(violations(), 1);
}
