/*
 * Turns values into comma-separated text and writes it. CsvField quotes a value when the layout
 * quotes all or NeedsQuotes finds it must, CsvRecord joins fields with the separator, and
 * CsvLineBytes encodes a line one byte per character and ends it with CR LF. TCsvWriter gathers
 * those bytes and writes the file whole, while AppendCsvLine adds one line to an existing or new
 * file. A failed write of either becomes an EInOutError naming the path.
 */
#include "pd_csvwriter.h"

#include "Exceptions.h"
#include "SaveFile.h"
#include "pd_devchars.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool NeedsQuotes(const QString& value, const TCsvLayout& layout)
{
    // An empty value is never quoted; a value with a blank at either end is, so the blank reads
    // back.
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace())
        return true;
    // A separator of ", " is still split at the comma by readers.
    const QString separator =
        layout.Separator.trimmed().isEmpty() ? layout.Separator : layout.Separator.trimmed();
    return value.contains(separator) || value.contains(u'"') || value.contains(u'\r') ||
           value.contains(u'\n');
}

[[noreturn]] void RaiseFileError(const QString& fileName, const QString& reason)
{
    throw EInOutError(
        QStringLiteral("Unable to write %1: %2").arg(QDir::toNativeSeparators(fileName), reason));
}

} // namespace

QString CsvField(const QString& value, const TCsvLayout& layout)
{
    if (layout.Quoting == TCsvQuoting::All || NeedsQuotes(value, layout)) {
        // Example: the value say "hi" becomes "say ""hi""" with its outer quotes added.
        QString quoted = value;
        quoted.replace(u'"', QStringLiteral("\"\""));
        return u'"' + quoted + u'"';
    }
    return value;
}

QString CsvRecord(const QStringList& fields, const TCsvLayout& layout)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += layout.Separator;
        line += CsvField(fields[i], layout);
    }
    return line;
}

QByteArray CsvLineBytes(const QString& line)
{
    QByteArray bytes;
    // Each character becomes exactly one byte, so this reserve covers the line and its CR LF.
    bytes.reserve(line.size() + 2);
    for (QChar ch : line)
        bytes.append(char(DeviceByteFromChar(ch).value_or(std::uint8_t('?'))));
    bytes.append("\r\n", 2);
    return bytes;
}

TCsvWriter::TCsvWriter(TCsvLayout layout) : FLayout(std::move(layout)) {}

void TCsvWriter::WriteLine(const QString& line)
{
    FBytes += CsvLineBytes(line);
}

void TCsvWriter::WriteRecord(const QStringList& fields)
{
    FBytes += CsvLineBytes(CsvRecord(fields, FLayout));
}

void TCsvWriter::SaveToFile(const QString& fileName) const
{
    if (const TWriteFailure failure = SaveWholeFile(fileName, FBytes))
        RaiseFileError(fileName, *failure);
}

void AppendCsvLine(const QString& fileName, const QString& line)
{
    const QFileInfo info(fileName);
    // The folder is made first, so a missing folder that cannot be created fails with its own
    // reason rather than the append's.
    if (!QDir().mkpath(info.absolutePath()))
        RaiseFileError(fileName, QStringLiteral("the folder %1 cannot be created")
                                     .arg(QDir::toNativeSeparators(info.absolutePath())));
    if (const TWriteFailure failure = AppendWhole(fileName, CsvLineBytes(line)))
        RaiseFileError(fileName, *failure);
}
