/*
 * Runs the device side of a page's GetDeviceData and PutDeviceData from its TPageTable. Reads go
 * straight to the tier for each listed range. Writes go through the value accessors' changed-only
 * writes, then one user-event list and the accepts. TNoRetries is the scope guard that lets the
 * quiet communications write run without retries.
 */
#include "pd_pagetable.h"

#include "Trace.h"
#include "UiService.h"
#include "header.h"
#include "pd_modbus.h"
#include "pd_viewrules.h"

namespace {

// The master's retry count, 0 while it lives, restored on every path.
class TNoRetries
{
  public:
    TNoRetries() : FSaved(Modbus ? Modbus->Retries() : 0)
    {
        if (Modbus)
            Modbus->SetRetries(0);
    }
    ~TNoRetries()
    {
        if (Modbus)
            Modbus->SetRetries(FSaved);
    }
    TNoRetries(const TNoRetries&) = delete;
    TNoRetries& operator=(const TNoRetries&) = delete;

  private:
    int FSaved;
};

// Picks the EEPROM or plain write by the entry's flag; both skip an unchanged range and return
// false for it.
bool writeMap(TValueAccessors& values, const TPageMap& map)
{
    return map.EEPROM ? values.WriteMapRangeEEPROMIfChanged(map.MapID, false)
                      : values.WriteMapRangeIfChanged(map.MapID, false);
}

} // namespace

void ReadPageMaps(TValueAccessors& values, const TPageTable& page)
{
    TRACE_METHOD("TfrmSelectRV5.GetDeviceData");
    for (int mapId : page.ReadMaps)
        values.Tier().Read_MapRange(mapId);
}

int WritePageMaps(TValueAccessors& values, const TPageTable& page)
{
    TRACE_METHOD("TfrmSelectRV5.PutDeviceData");
    // A page with no write ranges returns before the hourglass is shown.
    if (page.WriteMaps.empty())
        return 0;
    THourGlass hourGlass;
    std::vector<TChangeLogRecord> changes;
    int written = 0;
    for (const TPageMap& map : page.WriteMaps) {
        if (map.QuietOnExtAddressing &&
            QuietAddressWrites(DeviceFirmwareVersion, ExtAddressingEnabled)) {
            // Retries return to their saved count when this block ends, whether the write returned
            // or threw. Only this path catches exceptions, so a throw from any other write leaves
            // before the change list and the accepts run.
            TNoRetries noRetries;
            try {
                written += writeMap(values, map) ? 1 : 0;
            } catch (const std::exception& e) {
                Trace::Send(QStringLiteral("Write ignored: ") + ExceptionMessage(e));
            }
        } else {
            written += writeMap(values, map) ? 1 : 0;
        }
    }
    TMiddleTier& tier = values.Tier();
    for (const TPageMap& map : page.WriteMaps)
        tier.CheckUserChanges_MapRange(map.MapID, changes);
    if (!changes.empty())
        tier.WriteUserEventList(changes);
    for (const TPageMap& map : page.WriteMaps)
        tier.Accept_MapRange(map.MapID);
    return written;
}
