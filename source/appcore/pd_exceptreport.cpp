/*
 * Points the exception reporter at the log folder with the program's notice texts, traces the
 * active debug switches, and installs a notify filter that decides which exceptions reach a
 * report.
 */
#include "pd_exceptreport.h"

#include "ExceptionReporter.h"
#include "Exceptions.h"
#include "Trace.h"
#include "app_info.h"

void SetUpExceptionReporting()
{
    TRACE_METHOD("SetUpExceptionReporting");
    ExceptionReporter::Activate(AppInfo ? AppInfo->LogDir : QString());
    ExceptionReporter::SetDialogTexts(kErrorReportCaption, kErrorReportText);
    Trace::Send(QStringLiteral("DebugKeys: ") +
                (AppInfo ? AppInfo->DebugKeys.join(QStringLiteral(", ")) : QString()));
    // Every exception's class name is traced, even for the silent aborts the filter then keeps out
    // of reports.
    ExceptionReporter::SetNotifyFilter([](const std::exception& e) {
        Trace::Send(QStringLiteral("EurekaLogExceptionNotify: ") +
                    ExceptionReporter::ExceptionClassName(e));
        // The silent aborts (all four classes and their descendants) say so themselves.
        return !IsSilentAbort(e);
    });
}
