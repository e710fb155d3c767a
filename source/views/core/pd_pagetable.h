#pragma once
// Configuration pages as data. A page of the device view declares, in one table, the map ranges
// its GetDeviceData reads, the ranges its PutDeviceData writes (with the EEPROM flag), the
// control the frame focuses first and its controls' bindings to register variables. The
// routines here do the device side of the hooks for every page alike: read the listed ranges,
// and write only the changed ones, record the user's changes as user events once and accept.
// The widget side (filling controls from the bindings, FailValidation, EditDeviceValue) is the
// page base class TDevicePage (views/pages).
#include "pd_valueaccessors.h"

#include <QString>
#include <functional>
#include <vector>

// A range the page writes.
struct TPageMap
{
    int MapID = 0;
    bool EEPROM = false; // written with Write_MapRangeEEPROM (guarded pages)
    // The communications range: on firmware 1.06 with extended addressing the device may answer
    // a new address or baud rate at the new settings or not at all, so the write runs without
    // retries and its failure is swallowed (the change records are still written and accepted).
    bool QuietOnExtAddressing = false;
};

// How a control shows one register variable (the widget side implements each kind).
enum class TBindingKind {
    Check,        // checked when the value is 1; stores 1 or 0
    ComboIndex,   // item index; an index outside the list shows the raw value and is stored
                  // back unchanged unless the user picks an item
    Integer,      // a spin box or an edit: the value times Scale; stores the value div Scale
    DecimalValue, // a read-only edit edited through the value-entry dialog: the value with the
                  // decimal count of DecimalsVarID (same map); stored only when it changed
    UnitCode,     // a unit combo (bits 0-3, shown raw outside the list) and its "x 1000" check
                  // box Partner (bit 4); stored with ComposeUnitCode, so bit 5 and an index
                  // the user did not pick are kept
};

struct TControlBinding
{
    QString Control; // the control's objectName
    int MapID = 0;
    int VarID = 0;
    TBindingKind Kind = TBindingKind::Integer;
    int Scale = 1;         // Integer: shown = stored x Scale (bus delay: 10 ms units)
    int DecimalsVarID = 0; // DecimalValue: the decimal-location variable beside the value
    QString Partner;       // UnitCode: the objectName of the x1000 check box (may be empty)
};

struct TPageTable
{
    int Page = 0;         // the TUIDialogPage ordinal
    QString Sheet;        // "tsSystemConfig"
    QString FocusControl; // empty: the page focuses nothing
    std::vector<int> ReadMaps;
    std::vector<TPageMap> WriteMaps;
    std::vector<TControlBinding> Bindings;
};

// GetDeviceData: Read_MapRange of each listed range in order; a failure goes to the queue.
void ReadPageMaps(TValueAccessors& values, const TPageTable& page);

// PutDeviceData under the hourglass: each listed range written when it changed, then
// CheckUserChanges_MapRange of each in order into one list, WriteUserEventList once when the
// list holds a record, then Accept_MapRange of each. Returns the number of ranges written. The
// cursor is restored and the list freed on every path.
int WritePageMaps(TValueAccessors& values, const TPageTable& page);
