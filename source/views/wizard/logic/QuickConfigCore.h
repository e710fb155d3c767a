#pragma once
// What the configuration wizard takes from the views' shared core: the item texts of the lists it
// shares with the device pages, and the rules the communications and wellsite pages apply (the
// slave addresses the device reserves, the texts the device can store, the quiet address writes
// of firmware 1.06). The wizard reaches them only through this seam, so every view shows and
// refuses the same things.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct TQuickConfigLists
{
    QStringList ContractHours; // "12:00 AM" ... "11:00 PM"
    QStringList VolumeUnits;   // "units", "gal", "bbl", "m³", "cf", "L"
    QStringList TimeBases;     // "/sec", "/min", "/hr", "/day"
    QStringList FactorUnits;   // "pulses/unit" ... "pulses/L"
};

struct TQuickConfigCore
{
    TQuickConfigLists Lists;
    // The warning text for an address that the connected device's firmware reserves or cannot
    // hold; nothing for a good one.
    std::function<std::optional<QString>(int address)> SlaveAddressProblem;
    // Whether a text fits a device text field of the given width: every character one the device
    // stores, never the byte that ends a field ($FF).
    std::function<bool(const QString& text, int width)> IsDeviceFieldText;
    // Firmware 1.06 with extended addressing: a change of the link settings may be answered at
    // the new ones or not at all, so those writes run without retries and swallow their failure.
    std::function<bool()> QuietAddressWrites;
};

// The seam in force.
TQuickConfigCore& QuickConfigCore();
inline const TQuickConfigLists& QuickConfigLists()
{
    return QuickConfigCore().Lists;
}
