// The version-block reader on any file: a block or nothing, never a read outside the file.
#include "FuzzSupport.h"
#include "VersionBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApp();
    const QString path = FuzzWriteFile(
        QStringLiteral("binary"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (const auto block = ReadVersionBlock(path))
        for (const auto& [key, value] : *block)
            if (key.isEmpty() || key.contains(u'\n') || value.contains(u'\n'))
                FuzzFail("a key or value spans lines");
    return 0;
}
