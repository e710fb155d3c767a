#pragma once
// The ordered integer list in which register data and frame bytes travel between the Modbus
// master, the middle tier and the register map editor. It keeps entries in the order they were
// added and accepts duplicates; a byte list holds one value 0..255 per entry.
#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <vector>

class TRzIntegerListExt
{
  public:
    TRzIntegerListExt() = default;
    TRzIntegerListExt(std::initializer_list<std::int32_t> values) : FItems(values) {}
    // One entry per byte, in order.
    static TRzIntegerListExt FromBytes(const QByteArray& bytes);

    int Add(std::int32_t value);
    int Count() const { return int(FItems.size()); }
    // Raises a plain exception for an index outside 0..Count-1.
    std::int32_t Items(int index) const;
    std::int32_t operator[](int index) const { return Items(index); }
    void Clear() { FItems.clear(); }
    // Appends every entry of other, in order.
    void AddList(const TRzIntegerListExt& other);

    // The low 8 bits of every entry, as a frame carries them.
    QByteArray ToBytes() const;
    const std::vector<std::int32_t>& Values() const { return FItems; }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    bool operator==(const TRzIntegerListExt&) const = default;

  private:
    std::vector<std::int32_t> FItems;
};
