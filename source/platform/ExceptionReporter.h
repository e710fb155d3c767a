#pragma once
// The exception reporter. Once activated it writes a report with a back trace into its log
// folder for every exception that the application's handler passes to Report() (a filter keeps
// the silent aborts out), and for every crash: an exception that reaches std::terminate and a
// fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT). The crash path uses only
// async-signal-safe calls and then lets the signal end the process as it would have.
// Reporting never throws; a report that cannot be written is traced.
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>

namespace ExceptionReporter {

// Turns reporting on, writing into logDir, and installs the crash handlers (once per process).
void Activate(const QString& logDir);
// Reports stop; the crash handlers stay installed but write nothing.
void Deactivate();
bool Active();
QString LogDir();

// The notice that goes with a report (the caption and text of the error notice).
void SetDialogTexts(const QString& caption, const QString& text);
QString DialogCaption();
QString DialogText();

// Asked before every report of Report(); false suppresses the report. The default filter
// suppresses the silent aborts.
using TNotifyFilter = std::function<bool(const std::exception&)>;
void SetNotifyFilter(TNotifyFilter filter);

// Writes a report of e; its path, or nullopt when reporting is off, the filter suppressed it,
// or the file could not be written.
std::optional<QString> Report(const std::exception& e);

// The class name of any exception: our own className(), else the demangled type name.
QString ExceptionClassName(const std::exception& e);

// The current call stack, one frame a line (innermost first), skipping `skip` frames.
QStringList BackTrace(int skip = 0);

} // namespace ExceptionReporter
