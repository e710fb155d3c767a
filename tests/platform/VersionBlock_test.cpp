#include "TempDir.h"
#include "VersionBlock.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {
// A small 64-bit little-endian ELF file: the string table, the version text and three
// section headers (none, the string table, the version block).
struct TElf
{
    QByteArray Bytes = QByteArray(256, '\0');
    static constexpr int kShoff = 160;

    TElf()
    {
        std::memcpy(Bytes.data(),
                    "\x7f"
                    "ELF\x02\x01",
                    6);
        put<quint64>(0x28, kShoff);
        put<quint16>(0x3A, 64);
        put<quint16>(0x3C, 3);
        put<quint16>(0x3E, 1);
        const char strtab[] = "\0.shstrtab\0.rvversion";
        std::memcpy(Bytes.data() + 64, strtab, sizeof strtab);
        const QByteArray text = "Version=1.2.3\nName=RVDESK\n";
        std::memcpy(Bytes.data() + 100, text.constData(), size_t(text.size()));
        section(1, 1, 64, sizeof strtab);
        section(2, 11, 100, quint64(text.size()));
        Bytes.resize(kShoff + 3 * 64);
    }
    template <class T> void put(int at, T v)
    {
        if (Bytes.size() < at + int(sizeof v))
            Bytes.resize(at + int(sizeof v));
        std::memcpy(Bytes.data() + at, &v, sizeof v);
    }
    void section(int i, quint32 name, quint64 offset, quint64 size)
    {
        put<quint32>(kShoff + 64 * i, name);
        put<quint64>(kShoff + 64 * i + 24, offset);
        put<quint64>(kShoff + 64 * i + 32, size);
    }
};

class VersionBlockTest : public TTempDirTest
{
};
} // namespace

TEST_F(VersionBlockTest, ReadsTheBlockAndRefusesBoundsThatWrap)
{
    const TElf good;
    writeFile("good", good.Bytes);
    const auto block = ReadVersionBlock(path("good"));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->at(QStringLiteral("Version")), QStringLiteral("1.2.3"));
    EXPECT_EQ(block->at(QStringLiteral("Name")), QStringLiteral("RVDESK"));

    const quint64 wrap = ~quint64(0) - 7; // offset + 16 wraps to 8
    struct Case
    {
        const char* name;
        std::function<void(TElf&)> craft;
    };
    const Case cases[] = {
        {"string table offset + size wraps", [&](TElf& e) { e.section(1, 1, wrap, 16); }},
        {"version section offset + size wraps", [&](TElf& e) { e.section(2, 11, wrap, 16); }},
        {"section headers beyond the end", [&](TElf& e) { e.put<quint64>(0x28, wrap); }},
        {"section headers partly beyond the end",
         [&](TElf& e) { e.put<quint64>(0x28, quint64(e.Bytes.size()) - 70); }},
        {"name beyond the string table", [&](TElf& e) { e.section(2, 4000, 100, 10); }},
        {"truncated", [&](TElf& e) { e.Bytes.truncate(200); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TElf e;
        c.craft(e);
        writeFile("crafted", e.Bytes);
        EXPECT_FALSE(ReadVersionBlock(path("crafted")));
    }
    EXPECT_FALSE(ReadVersionBlock(path("absent")));
}
