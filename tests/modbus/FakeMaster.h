#pragma once
// The program's master on a scripted link: COM 1 at 9600 baud, no pre-send delay, with no port
// map of the system behind it.
#include "FakeSerialLink.h"
#include "pd_modbus.h"

#include <memory>

inline std::unique_ptr<TpdModbus> MasterOnFakeLink(TFakeSerialLink*& link)
{
    auto fake = MakeFakeLink();
    link = fake.get();
    auto master = std::make_unique<TpdModbus>(std::make_unique<TdmPortBase>(std::move(fake)));
    master->SetComPort(1);
    master->SetBaud(9600);
    master->SetPresendDelay(0);
    return master;
}
