#include "pd_rv5session.h"

#include "Trace.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pd_modbus.h"
#include "pd_modbusdevice.h"
#include "pd_modbusutils.h"
#include "pd_portsettings.h"

#include <algorithm>

int CloseSessionTimeout()
{
    // At the slower of the session's rate and the device's own, not at the link's (the
    // session's): the close goes out at both and is answered at the device's. Not halved by
    // "-MAKEERRORTIMEOUT": the close names its own time-out instead of the one the queue set.
    return ResponseTimeoutAt(std::min(NegotiatedBaud, DeviceBaud));
}

bool CloseDeviceBaudSession()
{
    TRACE_METHOD("TfrmSelectRV5.Queued_CloseBaudSession");
    if (!Modbus)
        throw EModbusError(QStringLiteral("No Modbus master"));
    const bool closed = Modbus->CloseBaudRateSessionWithTimeout(
        ConnectedSlaveAddress, CommandRegister, kCmdCloseBaudSession, DeviceBaud, NegotiatedBaud,
        CloseSessionTimeout() + 500, Modbus->Retries());
    if (closed)
        BaudSessionOpen = false;
    return closed;
}

int LinkBaud()
{
    return BaudSessionOpen ? NegotiatedBaud : DeviceBaud;
}
