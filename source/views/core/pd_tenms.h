#pragma once
// Durations the device keeps in units of 10 ms (the bus delay, the bus time-out, the pulse
// duration), as the pages and the wizard show and take them in their spin boxes.

// Bus delay and bus time-out spin boxes: 10 to 655350 ms in steps of 10.
constexpr int TenMsSpinMinimum = 10;
constexpr int TenMsSpinMaximum = 655350;
int TenMsSpinValue(int deviceValue);
int TenMsFromSpin(int milliseconds, int deviceValue);
// A typed duration as the device will keep it: down to a multiple of 10 ms (15 ms is stored as 1
// and runs as 10 ms), within the spin box's range. The pulse-output page's duration box is such a
// box too.
int SnapToTenMs(int milliseconds);
