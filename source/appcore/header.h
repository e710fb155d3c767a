#pragma once
// What every subsystem shares: the silent-abort exceptions, the pages of the device view, and
// the program-wide state of the one connected device and its link. Objects are owned elsewhere
// (the start-up unit); the globals here only point at them.
#include "Exceptions.h"

#include <QString>
#include <cstdint>

class TpdModbus;
class TdmAccessQueue;

// A user or queue abort of device access.
class EHMI_Abort : public Exception
{
  public:
    EHMI_Abort() : Exception(QStringLiteral("Abort")) {}
    using Exception::Exception;
    const char* className() const noexcept override { return "EHMI_Abort"; }
    bool isSilentAbort() const noexcept override { return true; }
};

// Ends an operation quietly after it has shown its own message.
class ESpecialAbort : public Exception
{
  public:
    ESpecialAbort() : Exception(QStringLiteral("Abort operation")) {}
    using Exception::Exception;
    const char* className() const noexcept override { return "ESpecialAbort"; }
    bool isSilentAbort() const noexcept override { return true; }
};

// The connected device is no RV-500.
class EDetectUnknownDevice : public Exception
{
  public:
    EDetectUnknownDevice() : Exception(QStringLiteral("Unknown device detected")) {}
    using Exception::Exception;
    const char* className() const noexcept override { return "EDetectUnknownDevice"; }
};

// Pages of the device view's slide-in dialog; the ordinals travel as integers. What each page
// is and shows is the views' page registry (pd_pageregistry).
enum TUIDialogPage : int {
    dpMain = 0,
    dpSystemConfig,
    dpModbusConfig,
    dpWellsiteInfo,
    dpFlowArchive,
    dpUserEvents,
    dpTurbineConfig,
    dpKFactor,
    dpGasComposition,
    dpAnalogOutput,
    dpPulseOutput,
    dpTestAnalogOutput,
    dpTestPulseOutput,
};
constexpr int TUIDialogPageCount = dpTestPulseOutput + 1;

// Objects (owned by the start-up unit).
extern TpdModbus* Modbus;
extern TdmAccessQueue* AccessQueue;

// Texts of the program and its files.
extern QString AppTitle;
extern QString AppVersionText;
extern QString WelcomeFlashVersion;
extern QString DeviceFlashVersion;
extern QString DatFile0Path;
extern QString DatFile1Path;
extern bool DatFile0Embedded;
extern bool DatFile1Embedded;
extern QString AutoLogFileName;

// Identity of the connected device.
extern int ConnectedSlaveAddress;
extern int DeviceTypeCode;
extern QString DeviceTypeText;
extern int DeviceProductID;
extern int DeviceProductRev;
extern double DeviceFirmwareVersion;
extern QString DeviceSerialNo;
extern int G_RegisterTableVer;
extern QString WellName;
extern int PowerMode;
extern double DeviceClockOffset; // TDateTime: days

// Register addresses that follow the register table version.
extern int CommandRegister;
extern int SlaveAddressRegister;
extern int ConfigBlockRegister;
extern int DeviceIdRegister;
extern int BusDelayRegister;
// Sets the five addresses for register table version 0 or 1 (any other value counts as 0).
void SetRegisterAddresses(int registerTableVer);

// Link and time-out settings.
extern int DeviceBaud;
extern int NegotiatedBaud;
extern bool BaudSessionOpen;
extern bool OptimalTimeout;
extern int FixedTimeout;
extern int TimeoutExtend;
extern int BusDelay;
extern bool ExtAddressingEnabled;
extern bool AutoNegotiateEnabled;
extern bool DirectAccessMode;
extern int PresetSegSize;
extern int FeedbackBelowBaud;
extern int ExpressResponseBaud;
extern int ExpressResponseTimeout;
extern bool ShowRemainingTime;
extern std::uint8_t
    ConnectionState; // 0 idle, 1 ready, 2 Express searching, 3 waiting for disconnect

// Puts every global back to its value at program load (tests, and the unit's start).
void ResetSharedDeclarations();
