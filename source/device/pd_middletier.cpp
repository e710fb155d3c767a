#include "pd_middletier.h"

#include "Format.h"
#include "Trace.h"
#include "header.h"
#include "pd_modbus.h"
#include "pd_varcodec.h"

namespace {

std::unique_ptr<TMiddleTier>& owner()
{
    static std::unique_ptr<TMiddleTier> tier;
    return tier;
}

// Lets the exception go on with the operation named at the end of its message.
template <class F> void namedOperation(const QString& name, F&& operation)
{
    try {
        operation();
    } catch (Exception& e) {
        e.setMessage(e.message() + u'\r' + name);
        throw;
    }
}

void checkRegisterNumber(const QString& what, int value)
{
    if (value < 0 || value > 65535)
        throw ERangeError(Format(QStringLiteral("%s %d is out of range"), what, value));
}

TByteBlock toBlock(const TRzIntegerListExt& list)
{
    TByteBlock bytes;
    bytes.reserve(std::size_t(list.Count()));
    for (std::int32_t v : list)
        bytes.push_back(std::uint8_t(v));
    return bytes;
}

} // namespace

TMiddleTier* MiddleTier = nullptr;

TMiddleTier& InstallMiddleTier(std::unique_ptr<TMiddleTier> tier)
{
    owner() = std::move(tier);
    MiddleTier = owner().get();
    return *MiddleTier;
}

void FreeMiddleTier()
{
    MiddleTier = nullptr;
    owner().reset();
}

TMiddleTier::TMiddleTier(int SlaveAddress) : FSlaveAddress(SlaveAddress)
{
    Trace::Send(Format(QStringLiteral("TMiddleTier.Create - SlaveAddress: %d"), SlaveAddress));
}

TMiddleTier::~TMiddleTier() = default;

void TMiddleTier::InitializeRegisters()
{
    InitializeRegisterMap();
    InitializeRegisterVariables();
}

TpdModbus& TMiddleTier::Master()
{
    if (!Modbus)
        throw EModbusError(QStringLiteral("There is no Modbus master to reach the device."));
    return *Modbus;
}

bool TMiddleTier::RangeBounds(int MapID, int& start, int& size) const
{
    start = GetMapRangeStart(MapID);
    size = GetMapRangeSize(MapID);
    if (size <= 0)
        return false;
    checkRegisterNumber(QStringLiteral("Slave address"), FSlaveAddress);
    checkRegisterNumber(QStringLiteral("Start register"), start);
    checkRegisterNumber(QStringLiteral("Register count"), size);
    checkRegisterNumber(QStringLiteral("Last register"), start + size - 1);
    return true;
}

void TMiddleTier::DecodeMapRange(int MapID, const TRzIntegerListExt& ByteList)
{
    const TByteBlock bytes = toBlock(ByteList);
    DecodeRows(FDataStore.Range(MapID), bytes);
}

void TMiddleTier::EncodeMapRange(int MapID, TRzIntegerListExt& ByteList)
{
    const TByteBlock bytes = EncodeRows(FDataStore.Range(MapID));
    ByteList.Clear();
    for (std::uint8_t b : bytes)
        ByteList.Add(b);
}

void TMiddleTier::RangeTransfer(const char* name, int MapID, bool write,
                                const std::function<void(int start, int size)>& transfer)
{
    namedOperation(Format(QStringLiteral("%s(%d)"), QString::fromLatin1(name), MapID), [&] {
        FByteList.Clear();
        int start = 0, size = 0;
        if (!RangeBounds(MapID, start, size))
            return;
        if (write)
            EncodeMapRange(MapID, FByteList);
        transfer(start, size);
    });
}

void TMiddleTier::Read_MapRange(int MapID)
{
    RangeTransfer("Read_MapRange", MapID, false, [&](int start, int size) {
        FByteList = ReadRegisterBlock(start, size);
        DecodeMapRange(MapID, FByteList);
    });
}

void TMiddleTier::Write_MapRange(int MapID)
{
    RangeTransfer("Write_MapRange", MapID, true, [&](int start, int size) {
        TpdModbus& master = Master();
        if (!master.PresetRegistersInSegments(FSlaveAddress, start, size, FByteList, PresetSegSize,
                                              master.PresendDelay(), false))
            throw EModbusWriteVariable(
                Format(QStringLiteral("<TMiddleTier> Failure to write map range\rNode: %d, Addr: "
                                      "%d, Count: %d"),
                       FSlaveAddress, start, size));
    });
}

void TMiddleTier::Write_MapRangeEEPROM(int MapID)
{
    RangeTransfer("Write_MapRangeEEPROM", MapID, true, [&](int start, int size) {
        PresetEEPROMPages(start, size, FByteList,
                          std::max<std::uint32_t>(Master().PresendDelay(), EEPROMPresendDelayMs));
    });
}

TRzIntegerListExt TMiddleTier::ReadRegisterBlock(int start, int count)
{
    TpdModbus& master = Master();
    TRzIntegerListExt bytes;
    // A read that stops early changes nothing: a partial block would shift every later value.
    if (!master.ReadRegistersInSegments(FSlaveAddress, start, count, bytes, master.PresendDelay(),
                                        MapReadSegmentSize, false) ||
        bytes.Count() != 2 * count)
        throw EModbusReadVariable(
            Format(QStringLiteral("<TMiddleTier> Failure to read registers\rNode: %d, Addr: %d, "
                                  "Count: %d, Bytes: %d"),
                   FSlaveAddress, start, count, bytes.Count()));
    return bytes;
}

void TMiddleTier::PresetEEPROMPages(int start, int count, const TRzIntegerListExt& bytes,
                                    std::uint32_t presendDelay)
{
    if (!Master().PresetEEPROMRegistersPaged(FSlaveAddress, start, count, start, EEPROMPageSize,
                                             CommandRegister, EEPROMGuardWord, bytes, presendDelay))
        throw EModbusWriteVariable(
            Format(QStringLiteral("<TMiddleTier> Failure to write EEPROM pages\rNode: %d, Addr: "
                                  "%d, Count: %d"),
                   FSlaveAddress, start, count));
}

bool TMiddleTier::Verify_MapRange(int MapID)
{
    const auto rows = FDataStore.Range(MapID);
    if (rows.empty())
        return false;
    for (TRegisterVariable& row : rows) {
        row.VerifyValue = row.DataValue;
        row.VerifyStrValue = row.DataStrValue;
    }
    Read_MapRange(MapID);
    for (const TRegisterVariable& row : FDataStore.Range(MapID))
        if (NumbersDiffer(row.VerifyValue, row.DataValue) || row.VerifyStrValue != row.DataStrValue)
            return false;
    return true;
}

bool TMiddleTier::CheckUserChanges_MapRange(int MapID, std::vector<TChangeLogRecord>& List)
{
    TRACE_METHOD("TMiddleTier.CheckUserChanges_MapRange");
    bool appended = false;
    for (const TRegisterVariable& row : FDataStore.Range(MapID)) {
        if (!row.Logging || !NumbersDiffer(row.DataValue, row.ShadowValue))
            continue;
        List.push_back({0, row.Address, float(*row.ShadowValue), float(*row.DataValue)});
        Trace::Send(ChangedRowTraceText(row));
        appended = true;
    }
    return appended;
}

void TMiddleTier::Accept_MapRange(int MapID)
{
    for (TRegisterVariable& row : FDataStore.Range(MapID)) {
        row.ShadowValue = row.DataValue;
        row.ShadowStrValue = row.DataStrValue;
    }
}

bool TMiddleTier::IsChanged_MapRange(int MapID)
{
    TRACE_METHOD("TMiddleTier.IsChanged_MapRange");
    bool changed = false;
    for (const TRegisterVariable& row : FDataStore.Range(MapID)) {
        if (!IsRowChanged(row))
            continue;
        Trace::Send(ChangedRowTraceText(row));
        changed = true;
    }
    return changed;
}

void TMiddleTier::SyncToComputerTime()
{
    TRACE_METHOD("TMiddleTier.SyncToComputerTime");
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    if (d.year() < 2000)
        throw ERangeError(QStringLiteral("The computer's clock is set before the year 2000."));
    const std::uint16_t words[6] = {std::uint16_t(d.year() - 2000), std::uint16_t(d.month()),
                                    std::uint16_t(d.day()),         std::uint16_t(t.hour()),
                                    std::uint16_t(t.minute()),      std::uint16_t(t.second())};
    Master().WriteWordValues(FSlaveAddress, FRealTimeReg, words, 1, true);
    DeviceClockOffset = 0;
}
