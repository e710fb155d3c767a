#pragma once
// The wizard's seam to the views' core, filled for the tests of its logic.
#include "QuickConfigCore.h"
#include "header.h"
#include "pd_devchars.h"

#include <QStringList>

// The core's lists and rules as the device pages apply them; restored when the scope ends.
class TScopedQuickConfigCore
{
  public:
    TScopedQuickConfigCore() : FSaved(QuickConfigCore())
    {
        TQuickConfigCore& core = QuickConfigCore();
        QStringList hours;
        for (int h = 0; h < 24; ++h)
            hours << QStringLiteral("%1:00 %2")
                         .arg(h % 12 == 0 ? 12 : h % 12)
                         .arg(h < 12 ? "AM" : "PM");
        core.Lists.ContractHours = hours;
        core.Lists.VolumeUnits = {"units", "gal", "bbl", "m³", "cf", "L"};
        core.Lists.TimeBases = {"/sec", "/min", "/hr", "/day"};
        core.Lists.FactorUnits = {"pulses/unit", "pulses/gal", "pulses/bbl",
                                  "pulses/m³",   "pulses/cf",  "pulses/L"};
        core.QuietAddressWrites = [] {
            return qRound(DeviceFirmwareVersion * 100) == 106 && ExtAddressingEnabled;
        };
        core.SlaveAddressProblem = [](int address) -> std::optional<QString> {
            const int fw = qRound(DeviceFirmwareVersion * 100);
            if (fw == 106 && ExtAddressingEnabled) {
                if ((address & 0xFF) == 252)
                    return QStringLiteral("Invalid Data Value!\rReserved slave address. Please "
                                          "use a different address.");
            } else if (fw > 105) {
                if (address == 252 || address == 64764)
                    return QStringLiteral("Invalid Data Value!\rReserved slave address. Please "
                                          "use a different address.");
            } else if (address > 255) {
                return QStringLiteral("Invalid Data Value!\rSlave address out of range. Address "
                                      "must be between 1 and 255.");
            }
            return std::nullopt;
        };
        core.IsDeviceFieldText = [](const QString& text, int width) {
            if (text.size() > width)
                return false;
            for (QChar ch : text) {
                const auto b = DeviceByteFromChar(ch);
                if (!b || *b == 0xFF || *b < 0x20)
                    return false;
            }
            return true;
        };
    }
    ~TScopedQuickConfigCore() { QuickConfigCore() = FSaved; }

  private:
    TQuickConfigCore FSaved;
};
