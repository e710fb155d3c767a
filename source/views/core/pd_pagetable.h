#pragma once
// Configuration pages as data. A page of the device view declares, in one table, the map ranges
// its GetDeviceData reads, the ranges its PutDeviceData writes (with the EEPROM flag) and the
// control the frame focuses first. The routines here do the device side of the hooks for every
// page alike: read the listed ranges, and write only the changed ones, record the user's changes
// as user events once and accept. The widget side (the controls' bindings to register variables,
// FailValidation, EditDeviceValue) is the page base class TDevicePage (views/pages), where each
// page binds its own controls.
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

struct TPageTable
{
    int Page = 0;         // the TUIDialogPage ordinal
    QString Sheet;        // "tsSystemConfig"
    QString FocusControl; // empty: the page focuses nothing
    std::vector<int> ReadMaps;
    std::vector<TPageMap> WriteMaps;
};

// GetDeviceData: Read_MapRange of each listed range in order; a failure goes to the queue.
void ReadPageMaps(TValueAccessors& values, const TPageTable& page);

// PutDeviceData under the hourglass: each listed range written when it changed, then
// CheckUserChanges_MapRange of each in order into one list, WriteUserEventList once when the
// list holds a record, then Accept_MapRange of each. Returns the number of ranges written. The
// cursor is restored and the list freed on every path.
int WritePageMaps(TValueAccessors& values, const TPageTable& page);
