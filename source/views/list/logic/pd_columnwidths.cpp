#include "pd_columnwidths.h"

#include <algorithm>
#include <numeric>

std::vector<int> FitColumnWidths(const std::vector<TColumnNeed>& columns, int available)
{
    std::vector<int> widths;
    widths.reserve(columns.size());
    long long total = 0;
    long long shareBase = 0; // the needs of the columns that take a share
    for (const TColumnNeed& c : columns) {
        const int width = std::max(0, c.UserWidth.value_or(c.Content));
        widths.push_back(width);
        total += width;
        if (!c.UserWidth)
            shareBase += width;
    }
    if (total >= available || shareBase <= 0)
        return widths;

    // Shares in proportion to the needs; the pixels the rounding leaves go to the columns with
    // the largest remainders, so that the widths add up to the room exactly.
    const long long room = available - total;
    std::vector<std::pair<long long, std::size_t>> remainders;
    long long given = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].UserWidth)
            continue;
        const long long exact = room * widths[i];
        widths[i] += int(exact / shareBase);
        given += exact / shareBase;
        remainders.emplace_back(exact % shareBase, i);
    }
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t k = 0; given < room && k < remainders.size(); ++k, ++given)
        ++widths[remainders[k].second];
    return widths;
}
