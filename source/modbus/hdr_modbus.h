#pragma once
// What every Modbus unit and every caller of the Modbus master share: the exception family by
// which the master reports failures, the port errors of the serial layer, the port state of the
// port data module, the events that carry frames and trace lines, and the slave identification
// record.
#include "Exceptions.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

enum TModbusPortState : int {
    mpIdle = 0,    // nothing in flight; received bytes are ignored
    mpSend = 1,    // a frame is being prepared and written to the port
    mpReceive = 2, // a frame was sent and its response is awaited
};

// Raw bytes of a frame, or a printable trace line, depending on the event.
using TTxRxEvent = std::function<void(QObject* Sender, const QByteArray& sByteStream)>;
using TNotifyEvent = std::function<void(QObject* Sender)>;

// Any transport failure of a Modbus exchange; callers catch the family as one class.
RV_DECLARE_EXCEPTION(EModbusError, Exception);
RV_DECLARE_EXCEPTION(EModbusTimeout, EModbusError);
RV_DECLARE_EXCEPTION(EShortResponse, EModbusError);
RV_DECLARE_EXCEPTION(EBadRxByteCount, EModbusError);
RV_DECLARE_EXCEPTION(EBadReturnByteCount, EModbusError);
RV_DECLARE_EXCEPTION(EInvalidCRC, EModbusError);
RV_DECLARE_EXCEPTION(EModbusReadVariable, EModbusError);
RV_DECLARE_EXCEPTION(EModbusWriteVariable, EModbusError);
// A blocking call found another exchange in flight and sent nothing; it never adopts the other
// exchange's response.
RV_DECLARE_EXCEPTION(EModbusBusy, EModbusError);

// A user or program abort of an exchange: deliberately outside EModbusError, and silent.
class EModbusAbort : public Exception
{
  public:
    using Exception::Exception;
    const char* className() const noexcept override { return "EModbusAbort"; }
    bool isSilentAbort() const noexcept override { return true; }
};

// The serial port itself failed (it is no exchange failure): the message names the device path
// and the system's reason. The kind tells a missing port from one that is busy, forbidden or no
// serial device, and from an input/output failure such as an unplugged adapter.
class ESerialPortError : public Exception
{
  public:
    using Exception::Exception;
    const char* className() const noexcept override { return "ESerialPortError"; }
};
RV_DECLARE_EXCEPTION(EPortNotFound, ESerialPortError);
RV_DECLARE_EXCEPTION(EPortInUse, ESerialPortError);        // in use by another program
RV_DECLARE_EXCEPTION(EPortNoPermission, ESerialPortError); // the user may not open it
RV_DECLARE_EXCEPTION(EPortNotSerial, ESerialPortError);    // the path is no serial device
RV_DECLARE_EXCEPTION(EPortIOError, ESerialPortError);

// The response checks of the master, in the order they run.
enum class TModbusCheck { Timeout, ShortResponse, ByteCount, RegisterCount, ReturnByteCount, Crc };

// What the long form of a check message adds: the request's start register and count, and the
// data ("in": the whole response as received; "out": the data bytes of the request).
struct TModbusRequestDetail
{
    int Addr = 0;
    int CReg = 0;
    bool DataIn = true;
    QByteArray Data;
};

// The message of a failed check: "<TpdModbus> ReadRegisters response failed CRC check", a
// carriage return and the detail line (the time-out message is one line).
QString ModbusCheckMessage(TModbusCheck check, const QString& masterClass, const QString& operation,
                           int node, const std::optional<TModbusRequestDetail>& detail);
// Throws the exception class that belongs to the check.
[[noreturn]] void RaiseModbusCheck(TModbusCheck check, const QString& message);

// The device identification as read from seven registers.
struct TSlaveIDInfo2
{
    std::array<std::uint16_t, 7> Regs{};
    std::int32_t ProductID = 0;
    std::int32_t ProductRev = 0;
    std::int32_t ProductCode = 0;
    std::int32_t RegisterTableVersion = 0;
    QString ManufactureDate;
    QString SalesDate;
    QString SerialNo;
    QString FirmwareVersion;
};
TSlaveIDInfo2 DecodeSlaveIDInfo2(const std::array<std::uint16_t, 7>& regs);
// "MM-YYYY" of a date register (709 is July 2009).
QString DecodeRegisterDate(std::uint16_t reg);

// The fixed word written to the command register before every protected EEPROM write. The
// device firmware and the simulated device know the same value.
constexpr std::uint16_t EEPROMGuardWord = 0x5A3C;
