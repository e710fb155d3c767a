#pragma once
// The serial settings of the Modbus master as the settings file holds them, the one-line port
// description shown to the user, and the response time-out that suits a baud rate (by itself,
// and by the program's time-out settings for the connected device). The master's own settings
// operations and its send path (TpdModbusCore::SetBaud ... SendModbus, declared in pd_modbus.h)
// are implemented in this unit's source.
#include "IniFile.h"

#include <QString>
#include <cstdint>

struct TModbusPortSettings
{
    std::uint8_t ComPort = 0;
    std::int32_t Baud = 115200;
    std::uint8_t Parity = 0; // index in ParityLetters
    std::uint8_t DataBits = 8;
    std::uint8_t StopBits = 1;
    std::uint32_t PresendDelay = 10; // ms
    std::int32_t TotalTimeout = 300; // ms, the silence limit applied: (Retries + 1) x Timeout
    std::int32_t Timeout = 100;      // ms, as read
    std::int32_t Retries = 2;
    std::int32_t OpenPortRetries = 20;
    bool FlushBeforeRetries = false;
    bool UseRTSControl = true;
};

// Parity letters in index order: none, odd, even, mark, space.
inline const QString ParityLetters = QStringLiteral("NOEMS");
// Index of the text within "NOEMS" (first match), 0 when it is not found.
int ParityIndex(const QString& text);
QString ParityLetter(int parity);

// Reads a section ("Modbus Port") with the defaults of a missing file.
TModbusPortSettings ReadModbusPortSettings(const TIniFile& ini, const QString& section);

// "COM 3:9600,8,N,1".
QString PortDescription(int comPort, int baud, int dataBits, int parity, int stopBits);

// The response time-out in ms for a baud index (0..9; any other index counts as a slow rate),
// the device's bus delay (ms), its power mode (1 needs 400 ms more) and an extension in percent;
// rounded to the nearest integer, a half to the even neighbour.
int OptimalResponseTimeout(int BaudIndex, int BusDelay, int PowerMode, int TimeoutExtend);

// The response time-out in ms for an exchange with the connected device at linkBaud, by the
// program's time-out settings: OptimalResponseTimeout at the rate's baud index (a rate not in
// the table counts as a slow one) with BusDelay, PowerMode and TimeoutExtend when OptimalTimeout
// is set, else FixedTimeout. halve is the access queue's diagnostic switch "-MAKEERRORTIMEOUT":
// it halves the time-out (integer division).
int ResponseTimeoutAt(int linkBaud, bool halve = false);

// The shortest wait for the Express answer (a 12-register block) that lets it arrive at
// listenBaud from a device with busDelay: the response time-out at that rate, but never above
// the default wait, which a 29-byte answer fits in at any rate.
int ExpressResponseTimeoutFloor(int listenBaud, int busDelay);
