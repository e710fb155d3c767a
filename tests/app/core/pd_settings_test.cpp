#include "TempDir.h"
#include "app_info.h"
#include "pd_settings.h"

#include <QFile>
#include <map>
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
