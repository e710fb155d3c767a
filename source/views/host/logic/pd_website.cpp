/*
 * Turns the configured web-site setting into an http or https address and opens it. WebsiteUrl
 * does the checking, CompanyWebsiteUrl feeds it the [Application] WebsiteURL value, and
 * OpenCompanyWebsite passes the result to the caller's opener or tells the user none is set.
 */
#include "pd_website.h"

#include "UiService.h"
#include "app_info.h"
#include "pd_settings.h"
#include "pd_suimsg.h"

#include <QRegularExpression>

std::optional<QUrl> WebsiteUrl(const QString& Setting)
{
    QString address = Setting.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(address);
    const QString rest = m.hasMatch() ? address.mid(m.capturedEnd()) : QString();
    if (m.hasMatch() && rest.startsWith(u"//")) {
        const QString s = m.captured(1).toLower();
        if (s != u"http" && s != u"https")
            return std::nullopt;
    } else if (m.hasMatch() && !(!rest.isEmpty() && rest.front().isDigit())) {
        return std::nullopt; // "mailto:", "javascript:" and the like; "host:8080" is an address
    } else {
        address.prepend(QStringLiteral("http://"));
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // Checked again on the parsed address, so each path out of the function ends with http or
    // https.
    const QString s = url.scheme().toLower();
    if (s != u"http" && s != u"https")
        return std::nullopt;
    return url;
}

std::optional<QUrl> CompanyWebsiteUrl()
{
    return WebsiteUrl(AppInfo ? AppInfo->Read(Settings::WebsiteURL) : QString());
}

void OpenCompanyWebsite(const std::function<void(const QUrl&)>& open)
{
    THourGlass hourGlass;
    const std::optional<QUrl> url = CompanyWebsiteUrl();
    if (!url) {
        MsgInformation(QStringLiteral(
            "No web site address is configured. Enter the maker's web site as WebsiteURL in the "
            "[Application] section of the settings file."));
        return;
    }
    open(*url);
}
