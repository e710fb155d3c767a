#pragma once
#include <QDateTime>

// The device's clock as the program follows it: the computer's time and the offset read at the
// last summary update.
QDateTime DeviceTime();
