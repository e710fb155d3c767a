#include "dm_Main.h"

#include "Exceptions.h"
#include "Format.h"
#include "Trace.h"
#include "header.h"
#include "pd_datparser.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

TdmMain* dmMain = nullptr;

namespace {

// Ends a load on every path.
class TLoadGuard
{
  public:
    explicit TLoadGuard(bool& loading) : FLoading(loading)
    {
        if (FLoading)
            throw Exception(QStringLiteral("The register maps are being loaded"));
        FLoading = true;
    }
    ~TLoadGuard() { FLoading = false; }

  private:
    bool& FLoading;
};

bool EmbeddedFor(int registerTableVer)
{
    return (registerTableVer == 0 && DatFile0Embedded) ||
           (registerTableVer == 1 && DatFile1Embedded);
}

QByteArray ReadDatFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(fileName + QStringLiteral(": ") + f.errorString());
    return f.readAll();
}

} // namespace

TdmMain::TdmMain(QObject* parent) : QObject(parent)
{
    dmMain = this;
}

TdmMain::~TdmMain()
{
    if (dmMain == this)
        dmMain = nullptr;
}

const std::array<TDataTypeInfo, 5>& TdmMain::ByteAddrTypes()
{
    static const std::array<TDataTypeInfo, 5> types = {{
        {QStringLiteral("Byte"), 1},
        {QStringLiteral("16-bit Integer"), 2},
        {QStringLiteral("24-bit Integer"), 3},
        {QStringLiteral("32-bit Integer"), 4},
        {QStringLiteral("Double (32-bit Float)"), 4},
    }};
    return types;
}

const std::array<TDataTypeInfo, 5>& TdmMain::WordAddrTypes()
{
    static const std::array<TDataTypeInfo, 5> types = {{
        {QStringLiteral("Byte Pair"), 1},
        {QStringLiteral("16-bit Integer"), 1},
        {QStringLiteral("32-bit Integer"), 2},
        {QStringLiteral("Double (32-bit Float)"), 2},
        {QStringLiteral("ASCII (2 char)"), 1},
    }};
    return types;
}

const TDataTypeInfo& TdmMain::DataTypeInfo(const QString& addrType, int dataType)
{
    if (dataType < 1 || dataType > 5)
        throw ERangeError(Format(QStringLiteral("Data type %d is not 1 to 5"), dataType));
    const auto& list = addrType == QStringLiteral("byte") ? ByteAddrTypes() : WordAddrTypes();
    return list[std::size_t(dataType - 1)];
}

int TdmMain::GetNextUID()
{
    return ++FUidCounter;
}

void TdmMain::LoadRegisterMaps(int registerTableVer)
{
    TRACE_METHOD("TdmMain.LoadRegisterMaps");
    const QString path = registerTableVer == 0   ? DatFile0Path
                         : registerTableVer == 1 ? DatFile1Path
                                                 : QString();
    Trace::Send(QStringLiteral("register map file: ") + path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw EInOutError(QStringLiteral("Missing register map file: ") + path);
    const QByteArray data = ReadDatFile(path);
    LoadMapListFromText(data, EmbeddedFor(registerTableVer));
    QCoreApplication::processEvents();
    LoadFullRegisterTableFromText(data, path);
}

void TdmMain::LoadMapList(const QString& fileName)
{
    LoadMapListFromText(ReadDatFile(fileName), EmbeddedFor(G_RegisterTableVer));
}

void TdmMain::LoadMapListFromText(const QByteArray& data, bool embedded)
{
    TRACE_METHOD("TdmMain.LoadMapList");
    const TLoadGuard guard(FLoading);
    FMapList = ParseMapList(data, embedded, [this] { return GetNextUID(); });
}

void TdmMain::LoadFullRegisterTable(const QString& fileName)
{
    LoadFullRegisterTableFromText(ReadDatFile(fileName), fileName);
}

void TdmMain::LoadFullRegisterTableFromText(const QByteArray& data, const QString& fileName)
{
    TRACE_METHOD("TdmMain.LoadFullRegisterTable");
    const TLoadGuard guard(FLoading);
    Trace::Send(QStringLiteral("LoadFullRegisterTable"));
    FRegisters.clear();
    FChangedFlags.clear();
    emit RegistersReset();
    FRegisters = ParseRegisterTable(data, FMapList, fileName);
    FChangedFlags.assign(FRegisters.size(), false);
    emit RegistersReset();
}

void TdmMain::ClearChangedFlags()
{
    std::fill(FChangedFlags.begin(), FChangedFlags.end(), false);
}

void TdmMain::checkFlagIndex(int regIndex) const
{
    if (regIndex < 0 || regIndex >= ChangedFlagCount())
        throw ERangeError(Format(QStringLiteral("Changed flag %d is out of range (0 to %d)"),
                                 regIndex, ChangedFlagCount() - 1));
}

bool TdmMain::GetChangedFlag(int regIndex) const
{
    checkFlagIndex(regIndex);
    return FChangedFlags[std::size_t(regIndex)];
}

void TdmMain::SetChangedFlag(int regIndex, bool value)
{
    checkFlagIndex(regIndex);
    FChangedFlags[std::size_t(regIndex)] = value;
}

void TdmMain::SetChangedFlagCount(int count)
{
    FChangedFlags.resize(std::size_t(std::max(count, 0)), false);
}
