#include "pd_settings.h"

#include "Trace.h"

#include <set>
#include <tuple>

namespace Settings {
namespace {
// A function-local list: declarations in other units register during static start-up, in
// whatever order those units are initialised.
std::vector<TSettingEntry>& registry()
{
    static std::vector<TSettingEntry> entries;
    return entries;
}
} // namespace

const std::vector<TSettingEntry>& All()
{
    return registry();
}

void Register(TSettingEntry entry)
{
    registry().push_back(std::move(entry));
}

int Bounded(int value, int def, const TSettingRange& range, const QString& section,
            const QString& key)
{
    if (range.Contains(value))
        return value;
    // A key read before every request would otherwise fill the trace with the same line.
    static std::set<std::tuple<QString, QString, int>> traced;
    if (traced.emplace(section.toLower(), key.toLower(), value).second)
        Trace::SendWarning(QStringLiteral("Settings: [%1] %2=%3 lies outside %4..%5; %6 used")
                               .arg(section, key)
                               .arg(value)
                               .arg(range.Min)
                               .arg(range.Max)
                               .arg(def));
    return def;
}
} // namespace Settings
