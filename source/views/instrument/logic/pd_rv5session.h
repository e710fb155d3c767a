#pragma once
// Closing the device's baud-rate session when the device view disconnects: the time-out follows
// the slower of the session's rate and the device's own (or the fixed time-out), plus half a
// second for the device to switch back.
// The time-out in ms, before the half second is added.
int CloseSessionTimeout();
// Closes the session of the connected device on the program's Modbus master; BaudSessionOpen is
// cleared when the device confirmed it. EModbusError when the exchange fails.
bool CloseDeviceBaudSession();
// The rate the link runs at now: the session's while one is open, else the device's own.
int LinkBaud();
