#include "pd_settings.h"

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
} // namespace Settings
