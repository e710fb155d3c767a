#include "TempDir.h"
#include "Trace.h"
#include "app_info.h"
#include "pd_settings.h"

#include <QFile>
#include <limits>
#include <map>
#include <set>
#include <utility>

class SettingsTest : public TTempDirTest
{
  protected:
    QString program() const { return path("bin/rvdesk"); }
    void SetUp() override { QDir().mkpath(path("bin")); }
};

// A value other than the default, so that a write that never reached the file shows.
static QString otherText(const TSettingEntry& e)
{
    switch (e.Type) {
    case TSettingType::Bool:
        return e.DefaultText == QStringLiteral("1") ? QStringLiteral("0") : QStringLiteral("1");
    case TSettingType::Integer:
        return QString::number(e.DefaultText.toInt() + 7);
    case TSettingType::String:
        return e.DefaultText + QStringLiteral("x");
    }
    return {};
}

TEST_F(SettingsTest, EveryKeyDeclaredOnceAndSecondDefaultsMatchTheirFirst)
{
    const auto& all = Settings::All();
    ASSERT_GT(all.size(), 40u);
    std::map<std::pair<QString, QString>, const TSettingEntry*> first;
    for (const TSettingEntry& e : all) {
        EXPECT_FALSE(e.Section.isEmpty());
        EXPECT_FALSE(e.Key.isEmpty());
        if (e.SecondOf)
            continue;
        const auto [at, inserted] = first.emplace(std::pair(e.Section, e.Key), &e);
        EXPECT_TRUE(inserted) << qPrintable(e.Section) << " " << qPrintable(e.Key)
                              << " is declared twice";
    }
    for (const TSettingEntry& e : all) {
        if (!e.SecondOf)
            continue;
        const auto at = first.find(std::pair(e.Section, e.Key));
        ASSERT_NE(at, first.end()) << qPrintable(e.Key);
        EXPECT_EQ(at->second->Self, e.SecondOf) << qPrintable(e.Key);
        EXPECT_EQ(at->second->Type, e.Type) << qPrintable(e.Key);
        EXPECT_NE(at->second->DefaultText, e.DefaultText)
            << qPrintable(e.Key) << ": a second default equal to the first";
    }
}

// Typed reads and writes through the declarations against a real settings file: absent keys
// give the declared default, written values come back, and the file holds the declared spelling.
TEST_F(SettingsTest, DeclaredSettingsRoundTripThroughTheSettingsFile)
{
    const QString file = path("bin/rvdesk.INI");
    {
        TAppInfo info(program(), path("home"));
        EXPECT_EQ(info.Read(Settings::ModbusRetries), 2);
        EXPECT_EQ(info.Read(Settings::ClockSyncThreshold), 60);
        EXPECT_TRUE(info.Read(Settings::AutoNegotiateOnConnect));
        EXPECT_FALSE(info.Read(Settings::AutoNegotiateOnConnectAtWelcome));
        EXPECT_EQ(info.Read(Settings::ModbusBaud), 9600);
        EXPECT_EQ(info.Read(Settings::ModbusPortOpenBaud), 115200);
        EXPECT_EQ(info.Read(Settings::LogFilename), QStringLiteral("data.log"));

        ASSERT_TRUE(info.Write(Settings::ModbusRetries, 5));
        ASSERT_TRUE(info.Write(Settings::AutoNegotiateOnConnect, false));
        ASSERT_TRUE(info.Write(Settings::LogFilename, QStringLiteral("/tmp/a.log")));
        // Both defaults of one key give way to the stored value.
        EXPECT_EQ(info.Read(Settings::ModbusRetries), 5);
        EXPECT_FALSE(info.Read(Settings::AutoNegotiateOnConnect));
        EXPECT_FALSE(info.Read(Settings::AutoNegotiateOnConnectAtWelcome));
        EXPECT_EQ(info.Read(Settings::LogFilename), QStringLiteral("/tmp/a.log"));
    }
    // Every declaration: absent it reads as its default, written it reads back as written.
    const auto typedText = [](const TIniFile& ini, const TSettingEntry& e) {
        switch (e.Type) {
        case TSettingType::Bool:
            return ini.ReadBool(e.Section, e.Key, e.DefaultText == QStringLiteral("1"))
                       ? QStringLiteral("1")
                       : QStringLiteral("0");
        case TSettingType::Integer:
            return QString::number(ini.ReadInteger(e.Section, e.Key, e.DefaultText.toInt()));
        case TSettingType::String:
            return ini.ReadString(e.Section, e.Key, e.DefaultText);
        }
        return QString();
    };
    const auto firstOf = [](const TSettingEntry& e) -> const TSettingEntry& {
        for (const TSettingEntry& f : Settings::All())
            if (f.Self == e.SecondOf)
                return f;
        return e;
    };
    QFile::remove(file);
    TIniFile ini(file);
    for (const TSettingEntry& e : Settings::All()) {
        EXPECT_EQ(typedText(ini, e), e.DefaultText) << qPrintable(e.Key);
    }
    for (const TSettingEntry& e : Settings::All()) {
        if (e.SecondOf)
            continue;
        const QString other = otherText(e);
        switch (e.Type) {
        case TSettingType::Bool:
            ASSERT_TRUE(ini.WriteBool(e.Section, e.Key, other == QStringLiteral("1")));
            break;
        case TSettingType::Integer:
            ASSERT_TRUE(ini.WriteInteger(e.Section, e.Key, other.toInt()));
            break;
        case TSettingType::String:
            ASSERT_TRUE(ini.WriteString(e.Section, e.Key, other));
            break;
        }
    }
    TIniFile reread(file);
    for (const TSettingEntry& e : Settings::All())
        EXPECT_EQ(typedText(reread, e), otherText(e.SecondOf ? firstOf(e) : e))
            << qPrintable(e.Section) << " " << qPrintable(e.Key);
    // The section and key spelling reach the file verbatim.
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    EXPECT_TRUE(text.contains("[Modbus Port]"));
    EXPECT_TRUE(text.contains("Retries=9"));
}

// Every integer key has a range but the selectors whose every value has a meaning. Every key
// with a range: its ends read as written; a value beyond either end, or at an int's limits,
// reads as the default (the declared one, or the one a caller computes).
TEST_F(SettingsTest, ValuesOutsideAKeysRangeReadAsTheDefault)
{
    // 0 or any other value; an action outside the list selects none.
    const std::set<std::pair<QString, QString>> selectors = {{"Modbus Port", "TimeoutType"},
                                                             {"Archive", "AutosaveFileType"},
                                                             {"Autorun", "SelectedAction"}};
    const QString file = path("bin/rvdesk.INI");
    int ranged = 0;
    for (const TSettingEntry& e : Settings::All()) {
        if (e.Type == TSettingType::Integer) {
            EXPECT_NE(e.Range.has_value(), selectors.count({e.Section, e.Key}) == 1)
                << qPrintable(e.Section + " " + e.Key);
        }
        if (!e.Range)
            continue;
        ++ranged;
        ASSERT_EQ(e.Type, TSettingType::Integer);
        ASSERT_LE(e.Range->Min, e.Range->Max);
        const auto& setting = *static_cast<const TSetting<int>*>(e.Self);
        const struct
        {
            long long stored;
            bool kept;
        } cases[] = {{e.Range->Min, true},
                     {e.Range->Max, true},
                     {e.Range->Min - 1LL, false},
                     {e.Range->Max + 1LL, false},
                     {std::numeric_limits<int>::max(), false},
                     {std::numeric_limits<int>::min(), false}};
        for (const auto& c : cases) {
            TIniFile ini(file);
            ASSERT_TRUE(ini.WriteString(e.Section, e.Key, QString::number(c.stored)));
            SCOPED_TRACE(qPrintable(e.Section + " " + e.Key + "=" + QString::number(c.stored)));
            EXPECT_EQ(SettingRead(ini, setting), c.kept ? int(c.stored) : setting.Default);
            EXPECT_EQ(SettingReadIn(ini, e.Section, setting),
                      c.kept ? int(c.stored) : setting.Default);
            EXPECT_EQ(SettingReadOr(ini, setting, 4711), c.kept ? int(c.stored) : 4711);
        }
    }
    EXPECT_GE(ranged, 30);
}

TEST_F(SettingsTest, AValueOutsideTheRangeIsTracedOnceWithWhatIsUsedInstead)
{
    QStringList lines;
    const int sink = Trace::AddSink([&](const QString& line) { lines << line; });
    TIniFile ini(path("bin/rvdesk.INI"));
    ASSERT_TRUE(ini.WriteString("modbus port", "retries", "777777"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SettingRead(ini, Settings::ModbusRetries), 2);
    ASSERT_TRUE(ini.WriteString("modbus port", "retries", "5"));
    EXPECT_EQ(SettingRead(ini, Settings::ModbusRetries), 5);
    Trace::RemoveSink(sink);
    EXPECT_EQ(lines.filter("777777").size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("[Modbus Port] Retries=777777 lies outside 0..1000; 2 used").size(), 1);
}

// A stored text that is no integer reads as the default through every typed read of an integer
// key, and is traced once with what is used instead; hexadecimal with "$" or "0x" is a number.
TEST_F(SettingsTest, AValueThatIsNoNumberReadsAsTheDefaultAndIsTracedOnce)
{
    QStringList lines;
    const int sink = Trace::AddSink([&](const QString& line) { lines << line; });
    const QString file = path("bin/rvdesk.INI");
    const struct
    {
        const char* stored;
        int read;   // through the declared default
        int readOr; // with the default a caller computes
        const char* trace;
    } cases[] = {
        {"abc", 9600, 4800, "[Modbus Port] Baud=abc is not a number; 9600 used"},
        {"9600x", 9600, 4800, "[Modbus Port] Baud=9600x is not a number; 9600 used"},
        {"", 9600, 4800, "[Modbus Port] Baud= is not a number; 9600 used"},
        {"19200", 19200, 19200, nullptr},
        {"$4B00", 19200, 19200, nullptr},
        {"0x4b00", 19200, 19200, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        lines.clear();
        TIniFile ini(file);
        ASSERT_TRUE(ini.WriteString("Modbus Port", "Baud", c.stored));
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(SettingRead(ini, Settings::ModbusBaud), c.read);
            EXPECT_EQ(SettingReadIn(ini, QStringLiteral("Modbus Port"), Settings::ModbusBaud),
                      c.read);
            EXPECT_EQ(SettingReadOr(ini, Settings::ModbusBaud, 4800), c.readOr);
        }
        if (c.trace) {
            EXPECT_EQ(lines.filter(c.trace).size(), 1) << lines.join('\n').toStdString();
            // The reader with a default of its own says what it uses, once as well.
            EXPECT_EQ(lines.filter("is not a number; 4800 used").size(), 1)
                << lines.join('\n').toStdString();
        } else {
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        }
    }
    // The program's settings object reads the same way; a key with no range as well.
    {
        TIniFile ini(file);
        ASSERT_TRUE(ini.WriteString("Archive", "AutosaveFileType", "xls"));
        ASSERT_TRUE(ini.WriteString("Modbus Port", "Retries", "two"));
    }
    lines.clear();
    TAppInfo info(program(), path("home"));
    EXPECT_EQ(info.Read(Settings::ArchiveAutosaveFileType), 0);
    EXPECT_EQ(info.Read(Settings::ModbusRetries), 2);
    Trace::RemoveSink(sink);
    EXPECT_EQ(lines.filter("[Archive] AutosaveFileType=xls is not a number; 0 used").size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("[Modbus Port] Retries=two is not a number; 2 used").size(), 1);
}

// A range the caller narrows further (from another key's value) holds together with the
// declared one: a value outside either reads as the default, traced with the range in force.
TEST_F(SettingsTest, ARangeTheCallerNarrowsHoldsWithTheDeclaredOne)
{
    QStringList lines;
    const int sink = Trace::AddSink([&](const QString& line) { lines << line; });
    const QString file = path("bin/rvdesk.INI");
    const struct
    {
        const char* stored;
        TSettingRange narrower;
        int read;
    } cases[] = {
        {"310", {310, 2000000}, 310},
        {"309", {310, 2000000}, 5000},
        {"1000000", {310, 2000000}, 1000000},
        {"1000001", {310, 2000000}, 5000}, // beyond the declared end
        {"-1", {-5, 10}, 5000},            // below the declared start
        {"11", {-5, 10}, 5000},
        {"none", {310, 2000000}, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TIniFile ini(file);
        ASSERT_TRUE(ini.WriteString("Express", "ExpressResponseTimeout", c.stored));
        EXPECT_EQ(SettingReadWithin(ini, Settings::ExpressResponseTimeout, c.narrower), c.read);
    }
    Trace::RemoveSink(sink);
    EXPECT_EQ(lines
                  .filter("[Express] ExpressResponseTimeout=309 lies outside 310..1000000; "
                          "5000 used")
                  .size(),
              1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("ExpressResponseTimeout=11 lies outside 0..10; 5000 used").size(), 1);
}
