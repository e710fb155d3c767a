#pragma once
// How the columns of a grid or of a printed table share the width they have. Each column first
// gets what its content needs (its caption and its widest cell), so that time stamps and names
// show whole; room left over goes to the columns in proportion to those needs, so that the
// columns fill the width. A column the user sized keeps the user's width and takes no share.
// When the needs are more than the width, every column keeps what it needs: the grid scrolls
// sideways (a printout shrinks as a whole) rather than cut a time stamp.
#include <optional>
#include <vector>

struct TColumnNeed
{
    int Content = 0;                // what the caption and the widest cell need
    std::optional<int> UserWidth{}; // the width the user gave the column
};

// One width per column, in the order given; together they fill `available` whenever the needs
// leave room and some column takes a share.
std::vector<int> FitColumnWidths(const std::vector<TColumnNeed>& columns, int available);
