/*
 * Returns the one shared set of pauses, created on first use.
 */
#include "pd_rv5timings.h"

TNavTimings& NavTimings()
{
    static TNavTimings timings;
    return timings;
}
