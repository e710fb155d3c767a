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

namespace {
// Traces that a stored value was refused and what is used instead, the first time for each
// section, key, value and default: a key read before every request would otherwise fill the
// trace with the same line, while two readers of one key with defaults of their own (the port's
// opening rate and the link's rate) each use something else and each say so.
void traceRefusal(const QString& section, const QString& key, const QString& value,
                  const QString& why, int def)
{
    static std::set<std::tuple<QString, QString, QString, int>> traced;
    if (traced.emplace(section.toLower(), key.toLower(), value, def).second)
        Trace::SendWarning(QStringLiteral("Settings: [%1] %2=%3 %4; %5 used")
                               .arg(section, key, value, why)
                               .arg(def));
}
} // namespace

int Bounded(int value, int def, const TSettingRange& range, const QString& section,
            const QString& key)
{
    if (range.Contains(value))
        return value;
    traceRefusal(section, key, QString::number(value),
                 QStringLiteral("lies outside %1..%2").arg(range.Min).arg(range.Max), def);
    return def;
}

int NotANumber(const QString& text, int def, const QString& section, const QString& key)
{
    traceRefusal(section, key, text, QStringLiteral("is not a number"), def);
    return def;
}
} // namespace Settings
