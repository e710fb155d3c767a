/*
 * Builds each configuration page's table on the first call, as a function-local static, and
 * returns it by reference so all callers share one object. The read list names the maps read when
 * the page opens. Each written entry is a map number with TPageMap's flags after it.
 */
#include "pc_PageTables.h"

#include "header.h"

namespace {

TPageTable table(TUIDialogPage page, const char* sheet, const char* focus, std::vector<int> read,
                 std::vector<TPageMap> written)
{
    // The sheet and focus names are Latin-1 C strings turned into QStrings. The read and written
    // vectors are moved in. The last member is left empty.
    return {page,
            QString::fromLatin1(sheet),
            QString::fromLatin1(focus),
            std::move(read),
            std::move(written),
            {}};
}

} // namespace

const TPageTable& SystemConfigTable()
{
    static const TPageTable t =
        table(dpSystemConfig, "tsSystemConfig", "edtSC_ProductName", {100}, {{100}});
    return t;
}

const TPageTable& ModbusConfigTable()
{
    static const TPageTable t =
        table(dpModbusConfig, "tsModbusConfig", "edtMC_SlaveAddress", {101}, {{101, false, true}});
    return t;
}

const TPageTable& WellsiteInfoTable()
{
    static const TPageTable t =
        table(dpWellsiteInfo, "tsWellsiteInfo", "edtWI_CompanyName", {1001}, {{1001, true}});
    return t;
}

const TPageTable& TurbineConfigTable()
{
    static const TPageTable t =
        table(dpTurbineConfig, "tsTurbineInput", "chkTI_Volume1000", {200, 202}, {{200}, {202}});
    return t;
}

const TPageTable& AnalogOutputTable()
{
    static const TPageTable t =
        table(dpAnalogOutput, "tsAnalogOutput", "chkAO_Enabled", {200, 301}, {{301}});
    return t;
}

const TPageTable& PulseOutputTable()
{
    static const TPageTable t =
        table(dpPulseOutput, "tsPulseOutput", "chkPO_Enabled", {200, 300, 501}, {{300}});
    return t;
}
