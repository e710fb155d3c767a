#pragma once
// Why a serial port failed, in the user's words. The serial library reports "permission" both
// for a port another program holds and for one the user may not open, and says nothing of a
// path that is no serial device; the system tells them apart, and each gets a text that names
// the real cause and what to do about it. The device is never blamed for a port problem.
#include "SerialComponent.h"
#include "hdr_modbus.h"

#include <QString>
#include <utility>

// Looks at the port's path after the serial library failed to open it: missing, no permission
// (the message names the group that owns the device), not a serial device, in use (the system
// opens it, so another program's lock stands in the way), else an input/output error with the
// library's reason. The message names the path and the reason.
std::pair<TPortErrorKind, QString> DiagnoseOpenFailure(const QString& path,
                                                       const QString& libraryReason);

// The kind of a port error caught as its base class.
TPortErrorKind PortErrorKindOf(const ESerialPortError& e);

// The message box text for a port error of COM comNumber, the exception's own message (path
// and system reason) as its last paragraph. "\r" ends a line, as in every message text.
QString PortProblemText(const ESerialPortError& e, int comNumber);
