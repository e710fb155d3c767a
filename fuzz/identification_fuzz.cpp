// The identification and Express Connect replies through the real master on a scripted line:
// whatever bytes answer, the operation ends with a result, False or an error of its own, the
// port is idle afterwards, and an Express answer it accepts names a usable device.
//
// Input: byte 0 the operation and switches (bit 0 Express, bit 1 the raise switches, bit 2 the
// two-byte address form); the rest answers the request.
#include "../tests/modbus/FakeSerialLink.h"
#include "FuzzSupport.h"
#include "pd_modbus.h"
#include "pd_modbusdevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApp();
    TFuzzInput in(data, size);
    const std::uint8_t control = in.Byte();
    const QByteArray reply = in.Rest();

    auto fake = std::make_unique<TFakeSerialLink>();
    TFakeSerialLink* link = fake.get();
    link->SetPortMap(
        std::make_shared<TComPortMap>(QString(), [] { return std::vector<TSystemPort>{}; }));
    link->OnWrite = [reply](TFakeSerialLink& l, const QByteArray&) { l.DeliverLater(reply); };
    TpdModbus master(std::make_unique<TdmPortBase>(std::move(fake)));
    master.SetComPort(1);
    master.SetTimeout(1); // a reply that does not complete ends at once
    master.SetRetries(0);
    master.SetPresendDelay(0);
    master.RaiseOnTimeout = master.RaiseOnShortResponse = master.RaiseOnByteCount =
        master.RaiseOnReturnByteCount = master.RaiseOnCRCError = control & 2;
    const int node = control & 4 ? 300 : 1;
    try {
        if (control & 1) {
            TExpressInfo info;
            if (master.ExpressConnect_Blocking(node, 9600, 9600, 0, &info) &&
                !IsUsableExpressInfo(info))
                FuzzFail("accepted an Express answer naming no usable device");
        } else {
            TSlaveIDInfo2 info;
            if (master.ReadDeviceIdentification_Blocking(node, 0, info) &&
                info.Regs != DecodeSlaveIDInfo2(info.Regs).Regs)
                FuzzFail("identification does not hold its registers");
        }
    } catch (const EModbusError&) {
    } catch (const ESerialPortError&) {
    }
    if (master.Port()->ModbusPortState() != mpIdle || master.Port()->BlockingFlag())
        FuzzFail("port not idle after the operation");
    return 0;
}
