#pragma once
// The maker's web site, which the welcome screen and the device view both offer.
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// The address the web-site action may open: only http and https, an address without a scheme
// taken as http; nothing for an empty, malformed or other-scheme address.
std::optional<QUrl> WebsiteUrl(const QString& Setting);

// The address the "Company Website" items of the welcome screen and the device view open:
// [Application] WebsiteURL with "http://" in front when it has no scheme; nothing when none is
// configured or its scheme is not http or https.
std::optional<QUrl> CompanyWebsiteUrl();
// The "Company Website" item: under the hourglass, the address opened, or a note that none is
// configured.
void OpenCompanyWebsite(const std::function<void(const QUrl&)>& open);
