// The maker's web-site address: which settings may be opened, and how an address without a
// scheme is completed.
#include "pd_website.h"

#include "app_info.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Website, OnlyHttpAndHttpsAreOpened)
{
    // One setting and the address expected from it; a null Url means WebsiteUrl must return no
    // value at all.
    struct Case
    {
        const char* Setting;
        const char* Url; // nullptr: not opened
    };
    const Case cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"HTTP://www.example.com/a", "HTTP://www.example.com/a"},
        {"https://example.com", "https://example.com"},
        {"  example.com:8080/x ", "http://example.com:8080/x"},
        {"ftp://example.com", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"mailto:sales@example.com", nullptr},
        {"", nullptr},
        {"http://", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = WebsiteUrl(QString::fromLatin1(c.Setting));
        if (!c.Url) {
            EXPECT_FALSE(url.has_value()) << c.Setting;
            continue;
        }
        ASSERT_TRUE(url.has_value()) << c.Setting;
        // Only the scheme, compared case-insensitively, and the host are compared, so path and
        // port are not checked here.
        EXPECT_EQ(url->scheme().toLower(), QUrl(QString::fromLatin1(c.Url)).scheme().toLower());
        EXPECT_EQ(url->host(), QUrl(QString::fromLatin1(c.Url)).host()) << c.Setting;
    }
}

TEST(Website, AddsHttpOnlyWhereTheAddressHasNoScheme)
{
    // The temporary directory gives TAppInfo settings of its own, so nothing is configured until
    // the first WriteString below.
    QTemporaryDir dir;
    TAppInfo appInfo(dir.path() + "/rvdesk", dir.path() + "/home");
    EXPECT_FALSE(CompanyWebsiteUrl()) << "none configured";
    const std::pair<const char*, const char*> cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"https://www.example.com/rv", "https://www.example.com/rv"},
        {"HTTP://example.com", "HTTP://example.com"},
    };
    for (const auto& [written, opened] : cases) {
        appInfo.WriteString("Application", "WebsiteURL", written);
        const auto url = CompanyWebsiteUrl();
        ASSERT_TRUE(url) << written;
        EXPECT_EQ(url->toString().toLower(), QString(opened).toLower()) << written;
    }
}
