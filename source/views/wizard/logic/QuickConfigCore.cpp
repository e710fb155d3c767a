/*
 * Hands out one process-wide core, built on first use and shared by every caller.
 */
#include "QuickConfigCore.h"

TQuickConfigCore& QuickConfigCore()
{
    static TQuickConfigCore core;
    return core;
}
