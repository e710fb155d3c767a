#pragma once
// The register map editor's device access: every exchange of the editor with the device, on the
// master it was given, at the node ConnectedSlaveAddress. The editor's queued requests call these;
// no widget talks to the master. A failed exchange raises an exception of the Modbus family (a
// short block is returned as it is, for the caller's short-reply check).
#include "pd_regmapplan.h"

#include <QDateTime>
#include <cstdint>
#include <functional>

class TpdModbus;
struct TTransferProgress;

class TRegEditDevice
{
  public:
    // Registers per read segment.
    static constexpr int WordReadSegment = 120;
    static constexpr int ByteReadSegment = 100;
    // EEPROM pages are counted from the configuration block.
    static constexpr int EEPROMPageBase = 32800;
    static constexpr int EEPROMPageRegisters = 32;
    static constexpr std::uint32_t MinWritePresendMs = 100;

    explicit TRegEditDevice(TpdModbus& master) : FMaster(master) {}
    TpdModbus& Master() const { return FMaster; }

    // The block of a map's range, in segments at the master's pre-send delay; what arrived (may
    // be short). progress, when given, sees every segment.
    TRegisterBytes ReadBlock(const TMapRange& range,
                             const std::function<void(const TTransferProgress&)>& progress = {});
    // One read of count registers at address (a single value).
    TRegisterBytes ReadRegisters(int address, int count);
    // The byte at a byte address.
    std::uint8_t ReadByte(int address);

    // A planned run of a map write: RAM runs in segments of PresetSegSize registers, EEPROM runs
    // of word-addressed maps page by page behind the guard word. A byte-addressed run of an odd
    // byte count reads the byte that follows it first and writes it back unchanged.
    void WriteRun(const TWriteRun& run, bool byteAddressed, bool eeprom);
    // A single value: one preset, behind the guard word for an EEPROM row of a word map.
    void WriteValue(const TWriteRun& run, bool byteAddressed, bool eeprom);

  private:
    TRegisterBytes WithTrailingByte(const TWriteRun& run, bool byteAddressed);
    int Node() const;
    TpdModbus& FMaster;
};
