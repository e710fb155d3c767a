#pragma once
// Pauses of the navigation's device actions (ms); tests shorten them.
struct TNavTimings
{
    int ClockSettleMs = 500;      // after the clock is set, and again before it is read
    int FlowResetSettleMs = 2000; // after the reset word
    int FlowReadSettleMs = 1000;  // before the total is read again
    int ArchivePageMs = 250;      // the bar's move to the flow archive
    int TestWaitBitsMs = 2000;    // each step of the Testing menu's wait animations
};
TNavTimings& NavTimings();
