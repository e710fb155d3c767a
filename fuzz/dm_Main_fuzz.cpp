// The register-map data-file reader on any bytes: it must end with a catalogue or an error of
// its own, never crash, hang or read out of bounds.
#include "Exceptions.h"
#include "dm_Main.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    TdmMain dm;
    for (bool embedded : {false, true}) {
        dm.LoadMapListFromText(text, embedded);
        try {
            dm.LoadFullRegisterTableFromText(text, QStringLiteral("fuzz.dat"));
        } catch (const Exception&) {
            continue;
        }
        // A loaded catalogue is consistent: one flag per row, indexes in order, known types.
        if (dm.ChangedFlagCount() != int(dm.ModbusRegisters().size()))
            __builtin_trap();
        for (std::size_t i = 0; i < dm.ModbusRegisters().size(); ++i) {
            const TModbusRegisterRow& row = dm.ModbusRegisters()[i];
            if (row.RegIndex != int(i) || row.DataType < 1 || row.DataType > 5 ||
                row.DataSize < 1 || row.VarName.size() > CatalogueWidth::Name)
                __builtin_trap();
        }
    }
    return 0;
}
