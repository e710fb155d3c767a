/*
 * Writes timestamped lines to the dispatcher log file, each one appended whole, and trims the file
 * to its newer half first whenever the new line would push it past LogSize. SetLogging picks the
 * mode, AddMarker and LogBytes write only while Active, and a run of failed writes is traced only
 * once.
 */
#include "DispatchLog.h"

#include "SaveFile.h"
#include "Trace.h"
#include "pd_modbusutils.h"

#include <QDateTime>
#include <QFile>

void TDispatchLog::SetLogging(TDispatchLogging mode)
{
    // Only dlOn removes the existing file; dlAppend keeps it and adds to it.
    if (mode == TDispatchLogging::dlOn && !FileName.isEmpty())
        QFile::remove(FileName);
    FLogging = mode;
}

void TDispatchLog::AddMarker(const QString& text)
{
    if (Active())
        writeLine(QStringLiteral("** ") + text);
}

void TDispatchLog::LogBytes(const char* direction, const QByteArray& bytes)
{
    if (Active() && !bytes.isEmpty())
        writeLine(QLatin1String(direction) + u' ' + BytesToHexText(bytes));
}

void TDispatchLog::writeLine(const QString& line)
{
    const QByteArray text =
        (QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz ")) + line + u'\n')
            .toUtf8();
    TWriteFailure failure;
    QFile file(FileName);
    // A LogSize of zero or less never trims. For example, a 99,990-byte file with LogSize 100000
    // and a 30-byte line is cut from byte 49,990 onwards.
    if (file.size() + text.size() > LogSize && LogSize > 0) {
        // Keep the newer half, from a line start on.
        QByteArray kept;
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray all = file.readAll();
            file.close();
            qsizetype from = all.size() - LogSize / 2;
            // If the file is no longer than half the limit, or no newline follows the cut point,
            // kept stays empty and the file is emptied.
            from = from <= 0 ? 0 : all.indexOf('\n', from) + 1;
            if (from > 0)
                kept = all.mid(from);
        }
        failure = SaveWholeFile(FileName, kept);
    }
    // The line is appended only if the trim succeeded.
    if (!failure)
        failure = AppendWhole(FileName, text);
    // A full disk would fail every line of a scan: the first failure is traced, until a line
    // is written again.
    if (failure && !FFailing)
        Trace::SendError(QStringLiteral("The dispatcher log %1 could not be written: %2")
                             .arg(FileName, *failure));
    FFailing = failure.has_value();
}
