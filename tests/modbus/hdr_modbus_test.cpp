#include "hdr_modbus.h"
#include "rzintlst_ext.h"

#include <gtest/gtest.h>
#include <type_traits>

TEST(SlaveIDInfo2, DecodesTheSevenRegisters)
{
    const TSlaveIDInfo2 info = DecodeSlaveIDInfo2({65, 1, 123, 709, 1231, 0xFFFF, 0xFFFF});
    EXPECT_EQ(info.ProductID, 1);
    EXPECT_EQ(info.ProductRev, 1);
    EXPECT_EQ(info.ProductCode, 65);
    EXPECT_EQ(info.RegisterTableVersion, 1);
    EXPECT_EQ(info.FirmwareVersion, QStringLiteral("1.23"));
    EXPECT_EQ(info.ManufactureDate, QStringLiteral("07-2009"));
    EXPECT_EQ(info.SalesDate, QStringLiteral("12-2031"));
    EXPECT_EQ(info.SerialNo, QStringLiteral("4294967295")); // never negative
    EXPECT_EQ(DecodeRegisterDate(15), QStringLiteral("00-2015"));
    const TSlaveIDInfo2 rv = DecodeSlaveIDInfo2({64, 0, 5, 0, 0, 1, 2});
    EXPECT_EQ(rv.ProductID, 1);
    EXPECT_EQ(rv.ProductRev, 0);
    EXPECT_EQ(rv.FirmwareVersion, QStringLiteral("0.05"));
    EXPECT_EQ(rv.SerialNo, QStringLiteral("65538"));
}

TEST(ModbusExceptions, AbortIsOutsideTheFamilyAndSilent)
{
    bool caughtAsModbusError = false;
    try {
        try {
            throw EModbusAbort(QStringLiteral("Modbus safe abort"));
        } catch (const EModbusError&) {
            caughtAsModbusError = true;
        }
    } catch (const EModbusAbort& e) {
        EXPECT_TRUE(e.isSilentAbort());
        EXPECT_STREQ(e.className(), "EModbusAbort");
    }
    EXPECT_FALSE(caughtAsModbusError);
    const EInvalidCRC crc(QStringLiteral("x"));
    EXPECT_NE(dynamic_cast<const EModbusError*>(&crc), nullptr);
    EXPECT_FALSE(crc.isSilentAbort());
    // A port error is no exchange error.
    static_assert(!std::is_base_of_v<EModbusError, ESerialPortError>);
    static_assert(std::is_base_of_v<ESerialPortError, EPortInUse>);
}

TEST(ModbusExceptions, CheckMessagesLongAndShort)
{
    const TModbusRequestDetail in{100, 3, true, QByteArray::fromHex("0103")};
    EXPECT_EQ(ModbusCheckMessage(TModbusCheck::Timeout, "TpdModbus", "ReadRegisters", 1,
                                 TModbusRequestDetail{100, 3, true, {}}),
              QStringLiteral("<TpdModbus> ReadRegisters timeout - no response; Node: 1, Addr: "
                             "100, CReg: 3, Data in: "));
    EXPECT_EQ(ModbusCheckMessage(TModbusCheck::Timeout, "TpdModbus", "ExpressConnect", 252, {}),
              QStringLiteral("<TpdModbus> ExpressConnect timeout - no response; Node: 252"));
    EXPECT_EQ(ModbusCheckMessage(TModbusCheck::Crc, "TpdModbus", "ReadRegisters", 7, in),
              QStringLiteral("<TpdModbus> ReadRegisters response failed CRC check\rNode: 7, "
                             "Addr: 100, CReg: 3, Data in: 01 03"));
    EXPECT_EQ(ModbusCheckMessage(TModbusCheck::RegisterCount, "TpdModbusCore", "PresetRegisters", 2,
                                 TModbusRequestDetail{5, 2, false, QByteArray::fromHex("ABCD")}),
              QStringLiteral("<TpdModbusCore> PresetRegisters register count mismatch\rNode: "
                             "2, Addr: 5, CReg: 2, Data out: AB CD"));
    EXPECT_EQ(ModbusCheckMessage(TModbusCheck::ShortResponse, "TpdModbus", "TestBaudRate", 9, {}),
              QStringLiteral("<TpdModbus> TestBaudRate response too short\rNode: 9"));
    struct Case
    {
        TModbusCheck check;
        const char* cls;
    };
    for (const Case c : {Case{TModbusCheck::Timeout, "EModbusTimeout"},
                         Case{TModbusCheck::ShortResponse, "EShortResponse"},
                         Case{TModbusCheck::ByteCount, "EBadRxByteCount"},
                         Case{TModbusCheck::RegisterCount, "EBadRxByteCount"},
                         Case{TModbusCheck::ReturnByteCount, "EBadReturnByteCount"},
                         Case{TModbusCheck::Crc, "EInvalidCRC"}}) {
        try {
            RaiseModbusCheck(c.check, QStringLiteral("m"));
        } catch (const EModbusError& e) {
            EXPECT_STREQ(e.className(), c.cls);
        }
    }
}

TEST(IntegerList, KeepsDuplicatesInOrder)
{
    TRzIntegerListExt list;
    list.Add(5);
    list.Add(5);
    list.Add(-1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], 5);
    EXPECT_EQ(list[1], 5);
    EXPECT_EQ(list.Items(2), -1);
    EXPECT_THROW(list.Items(3), Exception);
    TRzIntegerListExt other{7, 8};
    list.AddList(other);
    list.AddList(list);
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list.ToBytes().toHex(), QByteArray("0505ff07080505ff0708"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(TRzIntegerListExt::FromBytes(QByteArray::fromHex("00ff")),
              (TRzIntegerListExt{0, 255}));
}
