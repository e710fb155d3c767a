#include "rzintlst_ext.h"

#include "Exceptions.h"
#include "Format.h"

TRzIntegerListExt TRzIntegerListExt::FromBytes(const QByteArray& bytes)
{
    TRzIntegerListExt list;
    list.FItems.reserve(size_t(bytes.size()));
    for (char c : bytes)
        list.FItems.push_back(std::uint8_t(c));
    return list;
}

int TRzIntegerListExt::Add(std::int32_t value)
{
    FItems.push_back(value);
    return Count() - 1;
}

std::int32_t TRzIntegerListExt::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception(Format(QStringLiteral("List index out of bounds (%d)"), index));
    return FItems[size_t(index)];
}

void TRzIntegerListExt::AddList(const TRzIntegerListExt& other)
{
    if (&other == this) {
        const auto copy = FItems;
        FItems.insert(FItems.end(), copy.begin(), copy.end());
        return;
    }
    FItems.insert(FItems.end(), other.FItems.begin(), other.FItems.end());
}

QByteArray TRzIntegerListExt::ToBytes() const
{
    QByteArray bytes;
    bytes.reserve(qsizetype(FItems.size()));
    for (std::int32_t v : FItems)
        bytes.append(char(v & 0xFF));
    return bytes;
}
