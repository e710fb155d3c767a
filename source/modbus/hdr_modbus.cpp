#include "hdr_modbus.h"

#include "Format.h"
#include "pd_modbusutils.h"

QString ModbusCheckMessage(TModbusCheck check, const QString& masterClass, const QString& operation,
                           int node, const std::optional<TModbusRequestDetail>& detail)
{
    const QString detailLine =
        detail ? Format(QStringLiteral("Node: %d, Addr: %d, CReg: %d, Data %s: %s"), node,
                        detail->Addr, detail->CReg,
                        detail->DataIn ? QStringLiteral("in") : QStringLiteral("out"),
                        BytesToHexText(detail->Data))
               : Format(QStringLiteral("Node: %d"), node);
    if (check == TModbusCheck::Timeout)
        return Format(QStringLiteral("<%s> %s timeout - no response; "), masterClass, operation) +
               detailLine;
    QString what;
    switch (check) {
    case TModbusCheck::ShortResponse:
        what = QStringLiteral("response too short");
        break;
    case TModbusCheck::ByteCount:
        what = QStringLiteral("byte count mismatch");
        break;
    case TModbusCheck::RegisterCount:
        what = QStringLiteral("register count mismatch");
        break;
    case TModbusCheck::ReturnByteCount:
        what = QStringLiteral("return byte count mismatch");
        break;
    case TModbusCheck::Crc:
    default:
        what = QStringLiteral("response failed CRC check");
        break;
    }
    return Format(QStringLiteral("<%s> %s %s"), masterClass, operation, what) + QChar(13) +
           detailLine;
}

void RaiseModbusCheck(TModbusCheck check, const QString& message)
{
    switch (check) {
    case TModbusCheck::Timeout:
        throw EModbusTimeout(message);
    case TModbusCheck::ShortResponse:
        throw EShortResponse(message);
    case TModbusCheck::ByteCount:
    case TModbusCheck::RegisterCount:
        throw EBadRxByteCount(message);
    case TModbusCheck::ReturnByteCount:
        throw EBadReturnByteCount(message);
    case TModbusCheck::Crc:
        break;
    }
    throw EInvalidCRC(message);
}

QString DecodeRegisterDate(std::uint16_t reg)
{
    return Format(QStringLiteral("%2.2d-%4.4d"), (reg % 10000) / 100, reg % 100 + 2000);
}

TSlaveIDInfo2 DecodeSlaveIDInfo2(const std::array<std::uint16_t, 7>& regs)
{
    TSlaveIDInfo2 info;
    info.Regs = regs;
    info.ProductID = regs[0] >> 6;
    info.ProductRev = regs[0] & 0x3F;
    info.ProductCode = regs[0];
    info.RegisterTableVersion = regs[1];
    info.ManufactureDate = DecodeRegisterDate(regs[3]);
    info.SalesDate = DecodeRegisterDate(regs[4]);
    info.SerialNo = QString::number(std::uint32_t(regs[5]) * 65536u + regs[6]);
    info.FirmwareVersion = Format(QStringLiteral("%d.%2.2d"), regs[2] / 100, regs[2] % 100);
    return info;
}
