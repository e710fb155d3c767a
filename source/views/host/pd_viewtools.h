#pragma once
// The windows a view opens that another feature makes. The assembly hands them in, so that no
// feature includes another feature's window.
#include <functional>

// What a run of the program options dialog ended with.
struct TProgramOptionsRun
{
    bool Confirmed = false;
    // The device's memory was cleared: the view goes back to the welcome screen.
    bool ReturnToWelcome = false;
};
// Runs the one program options dialog modally and, when confirmed, applies it to the running
// program. The device tools (Clear EEPROM, the baud-rate tests) are offered only from a view
// that has a device.
using TProgramOptionsRunner = std::function<TProgramOptionsRun(bool AllowDeviceTools)>;

// What the device view asks of the register editor it hosts.
class IRegisterEditor
{
  public:
    virtual ~IRegisterEditor() = default;
    // The editor offers the device's operations only while the view has the device.
    virtual void SetDeviceConnected(bool Connected) = 0;
    // The editor's data log follows the options' automatic logging.
    virtual void SetAutoLogging(bool On) = 0;
};
