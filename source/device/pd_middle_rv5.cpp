#include "pd_middle_rv5.h"

#include "Format.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "dm_Logs.h"
#include "header.h"
#include "pd_dailylog.h"
#include "pd_middle_rv5_regmaps.h"
#include "pd_modbus.h"
#include "pd_modbusdevice.h"
#include "pd_modbusutils.h"
#include "pd_suimsg.h"
#include "pd_utils.h"
#include "pd_wellfolder.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

const QString ConfigFileFilter = QStringLiteral("RV5 Config Files (*.rv5 *.RV5)");
const QString ConfigFileDefaultExt = QStringLiteral("RV5");

namespace {

// Ring geometry, the same in both register table versions.
struct TRing
{
    int Pages, RegsPerRecord, RegsPerPage, RecsPerPage, StartReg;
};
constexpr TRing HourlyRing{256, 10, 32, 3, 33184};
constexpr TRing DailyRing{128, 10, 32, 3, 41376};
constexpr TRing EventRing{115, 10, 32, 3, 45472};

TWaitBoxDialog* progressBox()
{
    return dmLogs ? dmLogs->dlgWaitProgress : nullptr;
}

// The box shown from construction until Hide or the end of the scope, also on an exception.
class TShownBox
{
  public:
    TShownBox(TWaitBoxDialog* box, const QString& message) : FBox(box)
    {
        if (FBox)
            FBox->ShowWait(QStringLiteral("Progress"), message, QString(), 0);
    }
    ~TShownBox() { Hide(); }
    TShownBox(const TShownBox&) = delete;
    TShownBox& operator=(const TShownBox&) = delete;
    void Hide()
    {
        if (FBox)
            FBox->HideWait();
        FBox = nullptr;
    }

  private:
    TWaitBoxDialog* FBox;
};

void setStatusLine2(TWaitBoxDialog* box, const QString& text)
{
    if (box)
        box->SetStatusMessage2(text);
}

TRzIntegerListExt toList(const QByteArray& bytes)
{
    return TRzIntegerListExt::FromBytes(bytes);
}

// A name typed without extension gets the default one, as the file dialogs do.
QString withDefaultExt(const QString& fileName)
{
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + u'.' + ConfigFileDefaultExt
                                                  : fileName;
}

QString dataFolder()
{
    return AppInfo ? AppInfo->DataDir : QString();
}

} // namespace

TMiddle_RVDESK& CreateMiddleTier_RVDESK(int SlaveAddress)
{
    FreeMiddleTier();
    auto tier = std::make_unique<TMiddle_RVDESK>(SlaveAddress);
    TMiddle_RVDESK& result = *tier;
    InstallMiddleTier(std::move(tier));
    return result;
}

TMiddle_RVDESK::TMiddle_RVDESK(int SlaveAddress) : TMiddleTier(SlaveAddress)
{
    CreateLogTables();
    InitializeRegisters();
}

void TMiddle_RVDESK::InitializeRegisterMap()
{
    Trace::Send(Format(QStringLiteral("G_RegisterTableVer = %d"), G_RegisterTableVer));
    SelectRegisterMap(G_RegisterTableVer);
}

void TMiddle_RVDESK::SelectRegisterMap(int Version)
{
    if (Version != 0)
        InitializeRegisterMap_Ver1();
    else
        InitializeRegisterMap_Ver0();
    Trace::Send(Format(QStringLiteral("FDataStore.RecordCount = %d"), FDataStore.RecordCount()));
}

void TMiddle_RVDESK::InitializeRegisterMap_Ver0()
{
    fillRegisterMap(RegisterMap_Ver0(), "TMiddle_RVDESK.InitializeRegisterMap_Ver0");
}

void TMiddle_RVDESK::InitializeRegisterMap_Ver1()
{
    fillRegisterMap(RegisterMap_Ver1(), "TMiddle_RVDESK.InitializeRegisterMap_Ver1");
}

void TMiddle_RVDESK::fillRegisterMap(const TRegisterMapVersion& map, const char* traceName)
{
    const Trace::TMethod trace(traceName);
    SetRegisterMapGlobals(map);
    FDataStore.Clear();
    for (const TRegisterMapRow& row : map.Rows)
        FDataStore.Append(TRegisterVariable::FromMapRow(row));
}

void TMiddle_RVDESK::InitializeRegisterVariables()
{
    TRACE_METHOD("TMiddle_RVDESK.InitializeRegisterVariables");
    const auto address = [this](int varId) { return FDataStore.AddressOf(varId).value_or(0); };
    FRealTimeReg = address(rvRealYear.VarID);
    FConfigSizeReg = address(rvLogHourlyLogs.VarID);
    FHourlyHeadReg = address(rvLogHourlyHead.VarID);
    FHourlyTailReg = address(rvLogHourlyTail.VarID);
    FDailyHeadReg = address(rvLogDailyHead.VarID);
    FDailyTailReg = address(rvLogDailyTail.VarID);
    FEventHeadReg = address(rvLogEventHead.VarID);
    FEventTailReg = address(rvLogEventTail.VarID);
    Trace::Send(Format(QStringLiteral("FRealTimeReg = %d"), FRealTimeReg));

    FHourlyPages = HourlyRing.Pages;
    FHourlyRegsPerRecord = HourlyRing.RegsPerRecord;
    FHourlyRegsPerPage = HourlyRing.RegsPerPage;
    FHourlyRecsPerPage = HourlyRing.RecsPerPage;
    FHourlyStartReg = HourlyRing.StartReg;
    FDailyPages = DailyRing.Pages;
    FDailyRegsPerRecord = DailyRing.RegsPerRecord;
    FDailyRegsPerPage = DailyRing.RegsPerPage;
    FDailyRecsPerPage = DailyRing.RecsPerPage;
    FDailyStartReg = DailyRing.StartReg;
    FEventPages = EventRing.Pages;
    FEventRegsPerRecord = EventRing.RegsPerRecord;
    FEventRegsPerPage = EventRing.RegsPerPage;
    FEventRecsPerPage = EventRing.RecsPerPage;
    FEventStartReg = EventRing.StartReg;
}

int TMiddle_RVDESK::ReadConfigImageRegisters()
{
    const int value = Master().ReadWordValue(FSlaveAddress, FConfigSizeReg, 1);
    const int registers = ConfigImageRegisters(value);
    Trace::Send(Format(QStringLiteral("iRegisterCount = %d"), registers));
    return registers;
}

void TMiddle_RVDESK::OnConfigTransferProgress(const TTransferProgress& Progress)
{
    if (TWaitBoxDialog* box = progressBox())
        ShowTransferProgress(*box, Progress, FStartTime);
}

void TMiddle_RVDESK::SaveConfigFile(const QString& FileName, bool ShowProgress)
{
    TRACE_METHOD("TMiddle_RVDESK.SaveConfigFile");
    TShownBox shown(ShowProgress ? progressBox() : nullptr, QStringLiteral("Writing Config File"));
    const int registers = ReadConfigImageRegisters();
    TRzIntegerListExt bytes;
    {
        std::optional<TProgressHandlerScope> progress;
        if (ShowProgress) {
            progress.emplace(Master(),
                             [this](const TTransferProgress& p) { OnConfigTransferProgress(p); });
            FStartTime = QDateTime::currentDateTime();
        }
        bytes = ReadRegisterBlock(ConfigImageStart, registers);
    }
    shown.Hide();
    Trace::Send(Format(QStringLiteral("AReturnList.Count = %d"), bytes.Count()));
    WriteConfigFile(FileName, bytes.ToBytes());
    DiskLog(QStringLiteral("Save Configuration: ") + FileName);
}

void TMiddle_RVDESK::SaveConfigFileAs()
{
    const QString folder = WellFolder();
    const QString proposed =
        QStringLiteral("config%1.rv5")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss")));
    const auto chosen = UI().FileNamePrompt(true, QStringLiteral("Save RV5 Configuration File"),
                                            folder + proposed, ConfigFileFilter);
    if (!chosen || chosen->isEmpty())
        return;
    const QString fileName = withDefaultExt(QDir(folder).absoluteFilePath(*chosen));
    try {
        SaveConfigFile(fileName, true);
    } catch (const EConfigFileError& e) {
        MsgError(e.message());
        return;
    } catch (const EInOutError& e) {
        MsgError(e.message());
        return;
    }
    MsgInformation(QStringLiteral("Configuration file saved"));
}

bool TMiddle_RVDESK::LoadConfigFile()
{
    TRACE_METHOD("TMiddle_RVDESK.LoadConfigFile");
    const QString folder = FLastConfigDir.isEmpty() ? dataFolder() : FLastConfigDir;
    const auto chosen = UI().FileNamePrompt(false, QStringLiteral("Load RV5 Configuration File"),
                                            folder, ConfigFileFilter);
    if (!chosen || chosen->isEmpty())
        return false;
    return LoadConfigFileFrom(withDefaultExt(QDir(folder).absoluteFilePath(*chosen)));
}

bool TMiddle_RVDESK::LoadConfigFileFrom(const QString& FileName)
{
    TWaitBoxDialog* box = progressBox();
    TShownBox shown(box, QStringLiteral("Loading Config File"));
    FLastConfigDir = QFileInfo(FileName).absolutePath() + u'/';

    // Everything is checked before the first write.
    int registers = 0;
    try {
        registers = ReadConfigImageRegisters();
        const QByteArray image = ConfigImageFromFileBytes(ReadConfigFileHead(FileName), registers);
        FConfigBuffer = image;
    } catch (const EConfigFileError& e) {
        shown.Hide();
        MsgError(e.message());
        return false;
    } catch (const EInOutError& e) {
        shown.Hide();
        MsgError(e.message());
        return false;
    }

    TpdModbus& master = Master();
    {
        TProgressHandlerScope progress(
            master, [this](const TTransferProgress& p) { OnConfigTransferProgress(p); });
        FStartTime = QDateTime::currentDateTime();
        const std::uint32_t delay =
            std::max<std::uint32_t>(master.PresendDelay(), Pauses.ConfigPagePresend);

        const int deviceFirmware =
            master.ReadWordValue(FSlaveAddress, ConfigImageStart + ConfigWordFirmware, 1);
        const int fileFirmware = ConfigImageWord(FConfigBuffer, ConfigWordFirmware);
        if (deviceFirmware != fileFirmware) {
            if (!MsgWarningYesNo(Format(
                    QStringLiteral("The selected configuration file is from firmware version %s, "
                                   "but the device has firmware version %s. Loading this "
                                   "configuration file may result in device malfunction.\r\rDO "
                                   "NOT continue this operation unless you fully understand the "
                                   "ramifications of loading this configuration file.\r\r"
                                   "Continue?"),
                    FirmwareVersionText(fileFirmware), FirmwareVersionText(deviceFirmware))))
                return false;
            SetConfigImageWord(FConfigBuffer, ConfigWordFirmware, deviceFirmware);
            SetConfigImageWord(
                FConfigBuffer, ConfigWordUnitId,
                master.ReadWordValue(FSlaveAddress, ConfigImageStart + ConfigWordUnitId, 1));
        }

        try {
            PresetEEPROMPages(ConfigImageStart, registers, toList(FConfigBuffer), delay);
        } catch (...) {
            shown.Hide();
            MsgError(QStringLiteral("Failure on writing device configuration. Device may be in an "
                                    "inconsistent state. Please try loading again."));
            throw;
        }
    }

    SyncClockAndReset(box);
    MsgInformation(QStringLiteral("Configuration file successfully uploaded"));
    shown.Hide();
    DiskLog(QStringLiteral("Load Configuration ") + FileName);
    return true;
}

void TMiddle_RVDESK::SyncClockAndReset(TWaitBoxDialog* Box)
{
    setStatusLine2(Box, QStringLiteral("Synchronizing device time"));
    Trace::Send(QStringLiteral("Synchronizing time"));
    DelayWithMessages(Pauses.BeforeClockSync);
    SyncToComputerTime();
    setStatusLine2(Box, QStringLiteral("Resetting Device"));
    Trace::Send(QStringLiteral("Reset device"));
    ResetDevice();
}

void TMiddle_RVDESK::ResetDevice()
{
    try {
        TRzIntegerListExt word;
        AddWordBE(word, kCmdResetDevice);
        Master().PresetRegisters(FSlaveAddress, CommandRegister, 1, word);
        DelayWithMessages(Pauses.AfterReset);
    } catch (const std::exception& e) {
        // The device restarts; whether the word was seen shows when it answers again.
        Trace::SendWarning(QStringLiteral("Reset device failed: ") + ExceptionMessage(e));
    }
}
