/*
 * Defines the shared globals that header.h declares and gives them their load-time values.
 * SetRegisterAddresses switches the five register addresses by register table version.
 * ResetSharedDeclarations returns the texts, device identity, addresses and link settings to those
 * values, but leaves the Modbus and AccessQueue pointers alone.
 */
#include "header.h"

TpdModbus* Modbus = nullptr;
TdmAccessQueue* AccessQueue = nullptr;

QString AppTitle;
QString AppVersionText;
QString WelcomeFlashVersion;
QString DeviceFlashVersion;
QString DatFile0Path;
QString DatFile1Path;
bool DatFile0Embedded = false;
bool DatFile1Embedded = false;
QString AutoLogFileName;

int ConnectedSlaveAddress = 0;
int DeviceTypeCode = 0;
QString DeviceTypeText;
int DeviceProductID = 0;
int DeviceProductRev = 0;
double DeviceFirmwareVersion = 0;
QString DeviceSerialNo;
int G_RegisterTableVer = 0;
QString WellName;
int PowerMode = 0;
double DeviceClockOffset = 0;

// These starting values equal what SetRegisterAddresses(0) sets, so a reset and a fresh load
// agree.
int CommandRegister = 20001;
int SlaveAddressRegister = 10010;
int ConfigBlockRegister = 32800;
int DeviceIdRegister = 32783;
int BusDelayRegister = 32811;

int DeviceBaud = 0;
int NegotiatedBaud = 0;
bool BaudSessionOpen = false;
bool OptimalTimeout = false;
int FixedTimeout = 0;
int TimeoutExtend = 0;
int BusDelay = 0;
bool ExtAddressingEnabled = false;
bool AutoNegotiateEnabled = false;
bool DirectAccessMode = false;
int PresetSegSize = 0;
int FeedbackBelowBaud = 0;
int ExpressResponseBaud = 0;
int ExpressResponseTimeout = 0;
bool ShowRemainingTime = false;
std::uint8_t ConnectionState = 0;

void SetRegisterAddresses(int registerTableVer)
{
    // Only version 1 selects the other addresses: 1 gives 70 and 1009, while 0 or 2 gives 20001
    // and 10010. The remaining three addresses are the same for every version.
    const bool v1 = registerTableVer == 1;
    CommandRegister = v1 ? 70 : 20001;
    SlaveAddressRegister = v1 ? 1009 : 10010;
    ConfigBlockRegister = 32800;
    DeviceIdRegister = 32783;
    BusDelayRegister = 32811;
}

void ResetSharedDeclarations()
{
    AppTitle.clear();
    AppVersionText.clear();
    WelcomeFlashVersion.clear();
    DeviceFlashVersion.clear();
    DatFile0Path.clear();
    DatFile1Path.clear();
    DatFile0Embedded = DatFile1Embedded = false;
    AutoLogFileName.clear();
    ConnectedSlaveAddress = DeviceTypeCode = DeviceProductID = DeviceProductRev = 0;
    DeviceTypeText.clear();
    DeviceFirmwareVersion = 0;
    DeviceSerialNo.clear();
    G_RegisterTableVer = 0;
    WellName.clear();
    PowerMode = 0;
    DeviceClockOffset = 0;
    // The addresses are reset through the setter, so their defaults live in one place.
    SetRegisterAddresses(0);
    DeviceBaud = NegotiatedBaud = 0;
    BaudSessionOpen = OptimalTimeout = false;
    FixedTimeout = TimeoutExtend = BusDelay = 0;
    ExtAddressingEnabled = AutoNegotiateEnabled = DirectAccessMode = false;
    PresetSegSize = FeedbackBelowBaud = ExpressResponseBaud = ExpressResponseTimeout = 0;
    ShowRemainingTime = false;
    ConnectionState = 0;
}
