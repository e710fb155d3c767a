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
    if (!OptimalTimeout)
        return FixedTimeout;
    const int slower = std::min(NegotiatedBaud, DeviceBaud);
    return OptimalResponseTimeout(BaudRateToIndex(slower), BusDelay, PowerMode, TimeoutExtend);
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
