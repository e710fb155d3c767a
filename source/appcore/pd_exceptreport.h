#pragma once
// Setting up the exception reporter when the main window is created: reports go to LogDir with
// the program's notice texts, the diagnostic switches are traced, and a filter keeps the four
// silent aborts (EAbort, EHMI_Abort, EModbusAbort, ESpecialAbort) out of the reports.
#include <QString>

void SetUpExceptionReporting();

// The notice texts of a report.
inline const QString kErrorReportCaption = QStringLiteral("RV-500 Error");
inline const QString kErrorReportText =
    QStringLiteral("An error has occurred during program execution. The error has been recorded ") +
    QChar(u'\r') + QStringLiteral("in a log file.");
