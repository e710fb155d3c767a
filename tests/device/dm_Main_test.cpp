#include "Exceptions.h"
#include "TempDir.h"
#include "dm_Main.h"
#include "header.h"
#include "pd_middle_rv5_regmaps.h"
#include "pd_regmapfile.h"

#include <QResource>
#include <climits>
#include <set>

namespace {

// A compact picture of a load: maps as "ListOrder:GroupMapName:StartAddress:AddrType:MemoryType",
// rows as "MapName/ListOrder:Address:HexAddr:VarName:DataTypeStr:DataSize:Logging".
struct TLoadResult
{
    QStringList maps;
    QStringList rows;
    QString error;
};

TLoadResult Load(TdmMain& dm, const QByteArray& text, bool embedded = false)
{
    TLoadResult r;
    dm.LoadMapListFromText(text, embedded);
    for (const TMapListRow& m : dm.MapList())
        r.maps << QStringLiteral("%1:%2:%3:%4:%5")
                      .arg(m.ListOrder)
                      .arg(m.GroupMapName)
                      .arg(m.StartAddress)
                      .arg(m.AddrType, m.MemoryType);
    try {
        dm.LoadFullRegisterTableFromText(text, QStringLiteral("test.dat"));
    } catch (const Exception& e) {
        r.error = e.message();
    }
    for (const TModbusRegisterRow& x : dm.ModbusRegisters())
        r.rows << QStringLiteral("%1/%2:%3:%4:%5:%6:%7:%8")
                      .arg(x.MapName)
                      .arg(x.ListOrder)
                      .arg(x.Address)
                      .arg(x.HexAddr, x.VarName, x.DataTypeStr)
                      .arg(x.DataSize)
                      .arg(x.Logging ? 1 : 0);
    return r;
}

QByteArray Crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

QByteArray GeneratedFile(int version)
{
    return RegisterMapDataFile(RegisterMapForVersion(version));
}

} // namespace

TEST(RegisterMapCatalogue, LenientAndStrictReading)
{
    struct Case
    {
        const char* what;
        QByteArray text;
        bool embedded;
        QStringList maps;
        QStringList rows;
        QString error; // a part of the error text; empty: no error
    };
    const QByteArray oneWordMap = "[Register Maps]\nCount=1\nMap1=A,10,word,RAM\n"
                                  "[A]\nAddrType=word\nCount=2\nReg1=10,First,2,1\nReg2=11,Second,"
                                  "5,0\n";
    const QStringList oneWordRows = {"A/1:10:000a h:First:16-bit Integer:1:1",
                                     "A/2:11:000b h:Second:ASCII (2 char):1:0"};
    const Case cases[] = {
        {"CR LF", Crlf(oneWordMap), false, {"1:01: A:10:word:RAM"}, oneWordRows, {}},
        {"LF only", oneWordMap, false, {"1:01: A:10:word:RAM"}, oneWordRows, {}},
        {"CR only",
         QByteArray(oneWordMap).replace('\n', '\r'),
         false,
         {"1:01: A:10:word:RAM"},
         oneWordRows,
         {}},
        {"a missing map line keeps the others' numbers",
         "[Register Maps]\nCount=3\nMap1=A,1,word,RAM\nMap3=C,3,word,EEPROM\n[A]\n[C]\n",
         false,
         {"1:01: A:1:word:RAM", "3:03: C:3:word:EEPROM"},
         {},
         {}},
        {"a blank after the start address skips the line; no memory type means RAM",
         "[Register Maps]\nCount=2\nMap1=A, 1 ,word,RAM\nMap2= B , 2,word\n[B]\n",
         false,
         {"2:02: B:2:word:RAM"},
         {},
         {}},
        {"map lines beyond the count, or with other keys, are not maps",
         "[Register Maps]\nCount=1\nMap01=X,1,word\nMap2=Y,2,word\nmap1=A,1\nMap1=Z,9\n[A]\n",
         false,
         {"1:01: A:1::RAM"},
         {},
         {}},
        {"the bundle's copy counts with CountEmbedded",
         "[Register Maps]\nCount=0\nCountEmbedded=1\nMap1=A,5,byte\n[A]\n",
         true,
         {"1:01: A:5:byte:RAM"},
         {},
         {}},
        {"no count, no maps", "[Register Maps]\nMap1=A,5,byte\n[A]\n", false, {}, {}, {}},
        {"a count that is no number means no maps",
         "[Register Maps]\nCount=x\nMap1=A,5\n",
         false,
         {},
         {},
         {}},
        {"a huge count costs nothing",
         "[Register Maps]\nCount=2147483647\nMap1=A,5\n[A]\n",
         false,
         {"1:01: A:5::RAM"},
         {},
         {}},
        {"no AddrType means byte addressing",
         "[Register Maps]\nCount=1\nMap1=A,100,byte\n[A]\nCount=1\nReg1=100,Total,4,1\n",
         false,
         {"1:01: A:100:byte:RAM"},
         {"A/1:100:0064 h:Total:32-bit Integer:4:1"},
         {}},
        {"byte with a capital B is word addressing",
         "[Register Maps]\nCount=1\nMap1=A,100\n[A]\nAddrType=Byte\nCount=1\n"
         "Reg1=100,abcdefghijklmnopqrstuvwxyz0123456,3,0\n",
         false,
         {"1:01: A:100::RAM"},
         {"A/1:100:0064 h:abcdefghijklmnopqrstuvwxyz0123:32-bit Integer:2:0"},
         {}},
        {"a blank before = hides a pair; REG lines in any case",
         "[Register Maps]\nCount=1\nMap1=A,1\n[A]\naddrtype =word\nCOUNT=1\nreg9=1,B,3,x\n",
         false,
         {"1:01: A:1::RAM"},
         {"A/1:1:0001 h:B:24-bit Integer:3:0"},
         {}},
        {"no Count ignores the register lines",
         "[Register Maps]\nCount=1\nMap1=A,1\n[A]\nReg1=1,B,1,0\nReg2=2,C,1,0\n",
         false,
         {"1:01: A:1::RAM"},
         {},
         {}},
        {"the first place of the bracketed name counts",
         "[Register Maps]\nCount=1\nMap1=A,1\nNote=see [A]\nCount=1\nReg1=7,Early,1,0\n"
         "[A]\nCount=1\nReg1=8,Late,1,0\n",
         false,
         {"1:01: A:1::RAM"},
         {"A/1:7:0007 h:Early:Byte:1:0"},
         {}},
        {"a map name is cut to its field, and then its section is not found",
         "[Register Maps]\nCount=1\nMap1=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345,1,wordwordwordword\n"
         "[ABCDEFGHIJKLMNOPQRSTUVWXYZ012345]\n",
         false,
         {"1:01: ABCDEFGHIJKLMNOPQRSTUVWXYZ:1:wordwordwo:RAM"},
         {},
         "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 not found in stream\ntest.dat"},
        {"a missing section",
         "[Register Maps]\nCount=2\nMap1=A,1\nMap2=B,2\n[A]\n",
         false,
         {"1:01: A:1::RAM", "2:02: B:2::RAM"},
         {},
         "B not found in stream\ntest.dat"},
        {"a count above the register lines",
         "[Register Maps]\nCount=1\nMap1=A,1\n\n[A]\nCount=3\nReg1=1,B,1,0\nReg2=2,C,1,0\n",
         false,
         {"1:01: A:1::RAM"},
         {},
         "Count mismatch on registers in DAT file\ntest.dat, line 5: [A] has Count=3 but 2"},
        {"a count that is no number",
         "[Register Maps]\nCount=1\nMap1=A,1\n[A]\nCount=two\n",
         false,
         {"1:01: A:1::RAM"},
         {},
         "Invalid register count in DAT file\ntest.dat, line 5: \"two\" is not a valid integer"},
        {"a register line with missing fields",
         "[Register Maps]\nCount=1\nMap1=A,1\n[A]\nCount=1\nReg1=1,B,2\n",
         false,
         {"1:01: A:1::RAM"},
         {},
         "Invalid register line in DAT file\ntest.dat, line 6: \"1,B,2\" has 3 of the 4 fields"},
        {"a data type outside 1 to 5",
         "[Register Maps]\nCount=1\nMap1=A,1\n[A]\nCount=1\nReg1=1,B,6,0\n",
         false,
         {"1:01: A:1::RAM"},
         {},
         "test.dat, line 6: data type 6 is not 1 to 5"},
        {"an address that is no number, after good rows of another map",
         "[Register Maps]\nCount=2\nMap1=A,1\nMap2=B,1\n[A]\nCount=1\nReg1=1,X,1,0\n"
         "[B]\nCount=1\nReg1=1 ,Y,1,0\n",
         false,
         {"1:01: A:1::RAM", "2:02: B:1::RAM"},
         {},
         "test.dat, line 10: \"1 \" is not a valid address"},
    };
    for (const Case& c : cases) {
        TdmMain dm;
        const TLoadResult r = Load(dm, c.text, c.embedded);
        EXPECT_EQ(r.maps, c.maps) << c.what;
        EXPECT_EQ(r.rows, c.rows) << c.what;
        if (c.error.isEmpty())
            EXPECT_EQ(r.error, QString()) << c.what;
        else
            EXPECT_TRUE(r.error.contains(c.error)) << c.what << ": " << r.error.toStdString();
        EXPECT_EQ(dm.ChangedFlagCount(), int(r.rows.size())) << c.what;
    }
}

TEST(RegisterMapCatalogue, ReloadKeepsUidsUniqueAndRestartsRegIndex)
{
    TdmMain dm;
    const QByteArray text = "[Register Maps]\nCount=2\nMap1=A,1,word\nMap2=B,5,word\n"
                            "[A]\nAddrType=word\nCount=2\nReg1=1,X,2,0\nReg2=2,Y,2,0\n"
                            "[B]\nAddrType=word\nCount=1\nReg1=5,Z,2,0\n";
    std::set<int> uids;
    for (int round = 0; round < 3; ++round) {
        Load(dm, text);
        for (const TMapListRow& m : dm.MapList())
            EXPECT_TRUE(uids.insert(m.UID).second) << m.UID;
        ASSERT_EQ(dm.ModbusRegisters().size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dm.ModbusRegisters()[std::size_t(i)].RegIndex, i);
        EXPECT_EQ(dm.ModbusRegisters()[2].GroupMapName, "02: B");
    }
    EXPECT_EQ(*uids.begin(), 1);
    // A failed load leaves no half-filled register list behind.
    const QByteArray broken = QByteArray(text).replace("Reg1=5,Z,2,0", "Reg1=5,Z,9,0");
    const TLoadResult r = Load(dm, broken);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_TRUE(dm.ModbusRegisters().empty());
    EXPECT_EQ(dm.ChangedFlagCount(), 0);
}

TEST(RegisterMapCatalogue, ChangedFlags)
{
    TdmMain dm;
    Load(dm, "[Register Maps]\nCount=1\nMap1=A,1,word\n[A]\nAddrType=word\nCount=2\n"
             "Reg1=1,X,2,0\nReg2=2,Y,2,0\n");
    ASSERT_EQ(dm.ChangedFlagCount(), 2);
    dm.SetChangedFlag(1, true);
    EXPECT_FALSE(dm.GetChangedFlag(0));
    EXPECT_TRUE(dm.GetChangedFlag(1));
    EXPECT_THROW(dm.GetChangedFlag(2), ERangeError);
    EXPECT_THROW(dm.SetChangedFlag(-1, true), ERangeError);
    dm.ClearChangedFlags();
    EXPECT_FALSE(dm.GetChangedFlag(1));
    dm.SetChangedFlagCount(4);
    EXPECT_FALSE(dm.GetChangedFlag(3));
    dm.SetChangedFlagCount(0);
    EXPECT_THROW(dm.GetChangedFlag(0), ERangeError);
}

TEST(RegisterMapCatalogue, SignalsFollowTheTables)
{
    TdmMain dm;
    std::vector<int> sizesAtReset;
    QObject::connect(&dm, &TdmMain::RegistersReset,
                     [&] { sizesAtReset.push_back(int(dm.ModbusRegisters().size())); });
    Load(dm, "[Register Maps]\nCount=1\nMap1=A,1,word\n[A]\nAddrType=word\nCount=1\n"
             "Reg1=1,X,2,1\n");
    EXPECT_EQ(sizesAtReset, (std::vector<int>{0, 1})) << "emptied, then filled";
    ASSERT_EQ(dm.ModbusRegisters().size(), 1u);
    EXPECT_EQ(dm.ModbusRegisters()[0].VarName, "X");
    EXPECT_FALSE(dm.ModbusRegisters()[0].DataValue.has_value()) << "no value before the first read";
    std::vector<std::pair<int, double>> changed;
    QObject::connect(&dm, &TdmMain::RegisterChanged, [&](int r) {
        changed.emplace_back(r, dm.ModbusRegisters().at(std::size_t(r)).DataValue.value_or(0));
    });
    dm.UpdateRegister(0, [](TModbusRegisterRow& row) { row.DataValue = 4294967295.0; });
    EXPECT_EQ(changed, (std::vector<std::pair<int, double>>{{0, 4294967295.0}}));
    EXPECT_EQ(dm.MapList().at(0).GroupMapName, "01: A");
}

class RegisterMapFiles : public TTempDirTest
{
  protected:
    void TearDown() override { ResetSharedDeclarations(); }
};

TEST_F(RegisterMapFiles, CommittedFilesAreWhatTheDeviceTablesGive)
{
    for (int version : {0, 1}) {
        QFile f(QStringLiteral(RVDESK_SOURCE_DIR "/resources/data/") +
                RegisterMapDataFileName(version));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        EXPECT_TRUE(f.readAll() == GeneratedFile(version))
            << "regenerate with: cmake --build build --target datfiles";
    }
}

TEST_F(RegisterMapFiles, BundledFilesLoadAsTheDeviceMaps)
{
    const QString rcc = QStringLiteral(RVDESK_BIN_DIR "/rvdeskr.rcc");
    ASSERT_TRUE(QResource::registerResource(rcc)) << rcc.toStdString();
    for (int version : {0, 1}) {
        QFile res(QStringLiteral(":/RT_RCDATA/DATFILE_%1").arg(version));
        ASSERT_TRUE(res.open(QIODevice::ReadOnly));
        const QByteArray data = res.readAll();
        EXPECT_TRUE(data == GeneratedFile(version));
        EXPECT_FALSE(data.contains("\n") && !data.contains("\r\n"));
        writeFile(QStringLiteral("copy%1.dat").arg(version), data);
    }
    QResource::unregisterResource(rcc);

    // Read both as the bundle's copy (CountEmbedded) and as the file beside the program (Count).
    for (bool embedded : {true, false}) {
        for (int version : {0, 1}) {
            G_RegisterTableVer = version;
            (version == 0 ? DatFile0Path : DatFile1Path) =
                path(QStringLiteral("copy%1.dat").arg(version));
            (version == 0 ? DatFile0Embedded : DatFile1Embedded) = embedded;
            TdmMain dm;
            dm.LoadRegisterMaps(version);
            const auto ranges = RegisterMapRanges();
            ASSERT_EQ(dm.MapList().size(), ranges.size());
            EXPECT_EQ(dm.ModbusRegisters().size(), 450u) << "255 rows, text rows as registers";
            EXPECT_EQ(dm.ChangedFlagCount(), 450);
            const TRegisterMapVersion& map = RegisterMapForVersion(version);
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                const TMapListRow& m = dm.MapList()[i];
                EXPECT_EQ(m.MapName, ranges[i].Name());
                EXPECT_EQ(m.MemoryType, ranges[i].Memory == TMapMemory::EEPROM ? "EEPROM" : "RAM");
                // Same place and size: the catalogue's registers follow each other from the
                // range's first register.
                int first = INT_MAX, size = 0;
                for (const TRegisterMapRow& r : map.Rows)
                    if (r.MapID == ranges[i].MapID) {
                        first = std::min(first, r.Address);
                        size += r.DataSize;
                    }
                EXPECT_EQ(m.StartAddress, first);
                int next = first;
                for (const TModbusRegisterRow& r : dm.ModbusRegisters())
                    if (r.MapName == m.MapName) {
                        EXPECT_EQ(r.Address, next) << r.VarName.toStdString();
                        next += r.DataSize;
                    }
                EXPECT_EQ(next - first, size) << m.MapName.toStdString();
            }
            // Every non-text device row stands in the catalogue with its address, type and flag.
            for (const TRegisterMapRow& r : map.Rows) {
                if (r.DataType == rdtText)
                    continue;
                const auto& regs = dm.ModbusRegisters();
                const bool found = std::any_of(regs.begin(), regs.end(), [&](const auto& x) {
                    return x.MapName == FindRegisterMapRange(r.MapID)->Name() &&
                           x.Address == r.Address && x.VarName == r.Name() &&
                           x.DataType == r.DataType && x.Logging == r.Logging;
                });
                EXPECT_TRUE(found) << r.VarID;
            }
        }
    }
}

TEST_F(RegisterMapFiles, MissingFileIsNamed)
{
    TdmMain dm;
    DatFile0Path = path("gone.dat");
    const auto message = [&](int version) {
        try {
            dm.LoadRegisterMaps(version);
        } catch (const EInOutError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message(0), "Missing register map file: " + path("gone.dat"));
    EXPECT_EQ(message(2), "Missing register map file: ");
    EXPECT_TRUE(dm.MapList().empty());
}
