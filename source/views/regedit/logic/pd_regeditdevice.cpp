/*
 * Performs the register editor's exchanges with the device through the Modbus master it was given,
 * always at node ConnectedSlaveAddress. Reads return the raw bytes as they arrived, and writes
 * raise EModbusWriteVariable when the master reports failure. Byte lists are converted between the
 * master's integer lists and TRegisterBytes on each call. Byte-addressed runs with an odd byte
 * count are padded with the device's own next byte before writing.
 */
#include "pd_regeditdevice.h"

#include "Format.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pd_modbus.h"
#include "pd_transferprogress.h"

#include <algorithm>

namespace {

TRzIntegerListExt ToList(const TRegisterBytes& bytes)
{
    TRzIntegerListExt list;
    for (std::uint8_t b : bytes)
        list.Add(b);
    return list;
}

TRegisterBytes FromList(const TRzIntegerListExt& list)
{
    TRegisterBytes bytes;
    bytes.reserve(std::size_t(list.Count()));
    // Each integer is cut to its low 8 bits.
    for (std::int32_t v : list)
        bytes.push_back(std::uint8_t(v));
    return bytes;
}

[[noreturn]] void WriteFailed(int node, int start, int count)
{
    throw EModbusWriteVariable(
        Format(QStringLiteral("Failure to write registers\rNode: %d, Addr: %d, Count: %d"), node,
               start, count));
}

} // namespace

int TRegEditDevice::Node() const
{
    return ConnectedSlaveAddress;
}

TRegisterBytes
TRegEditDevice::ReadBlock(const TMapRange& range,
                          const std::function<void(const TTransferProgress&)>& progress)
{
    TRzIntegerListExt list;
    std::unique_ptr<TProgressHandlerScope> scope;
    // The progress scope exists only when a callback is given, and it stays alive until the read
    // returns.
    if (progress)
        scope = std::make_unique<TProgressHandlerScope>(FMaster, progress);
    FMaster.ReadRegistersInSegments(
        Node(), range.Start, range.RegisterCount, list, FMaster.PresendDelay(),
        range.ByteAddressed ? ByteReadSegment : WordReadSegment, range.ByteAddressed);
    return FromList(list);
}

TRegisterBytes TRegEditDevice::ReadRegisters(int address, int count)
{
    TRzIntegerListExt list;
    // A failed blocking read returns no bytes, which the caller's reply-length check then rejects.
    if (!FMaster.ReadRegisters_Blocking(Node(), address, count, &list))
        return {};
    return FromList(list);
}

std::uint8_t TRegEditDevice::ReadByte(int address)
{
    return FMaster.ReadByteValue(Node(), address);
}

TRegisterBytes TRegEditDevice::WithTrailingByte(const TWriteRun& run, bool byteAddressed)
{
    TRegisterBytes bytes = run.Bytes;
    // The byte at run.End, read from the device, pads an odd byte count to a whole register, so
    // that byte is written back with its current value.
    if (byteAddressed && run.NeedsTrailingByte)
        bytes.push_back(ReadByte(run.End));
    return bytes;
}

void TRegEditDevice::WriteRun(const TWriteRun& run, bool byteAddressed, bool eeprom)
{
    const TRegisterBytes bytes = WithTrailingByte(run, byteAddressed);
    // The count is in registers: 5 run bytes plus 1 trailing byte make 6 bytes, which is 3
    // registers.
    const int count = int(bytes.size()) / 2;
    // A write never uses a pre-send delay shorter than MinWritePresendMs.
    const std::uint32_t presend = std::max(FMaster.PresendDelay(), MinWritePresendMs);
    bool ok = false;
    // Only word-addressed EEPROM maps take the paged, guard-word path; byte-addressed maps always
    // use plain segmented presets.
    if (eeprom && !byteAddressed)
        ok = FMaster.PresetEEPROMRegistersPaged(Node(), run.Start, count, EEPROMPageBase,
                                                EEPROMPageRegisters, CommandRegister,
                                                EEPROMGuardWord, ToList(bytes), presend);
    else
        ok = FMaster.PresetRegistersInSegments(Node(), run.Start, count, ToList(bytes),
                                               std::max(1, PresetSegSize), presend, byteAddressed);
    if (!ok)
        WriteFailed(Node(), run.Start, count);
}

void TRegEditDevice::WriteValue(const TWriteRun& run, bool byteAddressed, bool eeprom)
{
    const TRegisterBytes bytes = WithTrailingByte(run, byteAddressed);
    const int count = int(bytes.size()) / 2;
    bool ok = false;
    if (eeprom && !byteAddressed)
        ok = FMaster.PresetEEPROMRegisters_Blocking(Node(), run.Start, count, CommandRegister,
                                                    EEPROMGuardWord, ToList(bytes));
    else
        ok = FMaster.PresetRegisters_Blocking(Node(), run.Start, count, ToList(bytes));
    if (!ok)
        WriteFailed(Node(), run.Start, count);
}
