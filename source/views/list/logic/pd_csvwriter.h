#pragma once
// The one writer of comma-separated text that every text export of the program uses: the list
// views' grid export, the log exports and the register editor's data log.
//
// A layout names the separator and when a field is enclosed in double quotes: always (the list
// views' export, the log export's quote-all mode) or only when it must be (it holds the
// separator's comma, a quote, a line break, or begins or ends with a blank). A quote inside a
// quoted field is doubled, so every record reads back as the fields that were written. Free
// lines (titles, header blocks) go out as they are, never quoted. Lines end in CR LF; the text
// is Windows-1252, a character it cannot hold becomes "?".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

enum class TCsvQuoting {
    AsNeeded, // only fields that would not read back otherwise
    All,      // every field
};

struct TCsvLayout
{
    QString Separator = QStringLiteral(",");
    TCsvQuoting Quoting = TCsvQuoting::AsNeeded;

    // The list views' text export: "," between values, every value quoted.
    static TCsvLayout ListExport() { return {QStringLiteral(","), TCsvQuoting::All}; }
    // The log exports: ", " between values; quoteAll is the export's quote-delimiter setting.
    static TCsvLayout LogExport(bool quoteAll)
    {
        return {QStringLiteral(", "), quoteAll ? TCsvQuoting::All : TCsvQuoting::AsNeeded};
    }
};

// One field as it stands in a record.
QString CsvField(const QString& value, const TCsvLayout& layout);
// The fields joined into one record, without the line end.
QString CsvRecord(const QStringList& fields, const TCsvLayout& layout);
// A line's text in the file's encoding, CR LF appended.
QByteArray CsvLineBytes(const QString& line);

// Builds a whole file in memory and writes it in one piece (SaveWholeFile): an export that fails
// leaves no half-written file, and an earlier file of that name stays as it was.
class TCsvWriter
{
  public:
    explicit TCsvWriter(TCsvLayout layout = {});

    // A free line (title, header block, empty line): written as it is.
    void WriteLine(const QString& line = {});
    // One record of fields, quoted by the layout.
    void WriteRecord(const QStringList& fields);

    const QByteArray& Bytes() const { return FBytes; }
    const TCsvLayout& Layout() const { return FLayout; }

    // Writes the file (an existing one is replaced); EInOutError naming the path and the
    // system's reason when it cannot be written.
    void SaveToFile(const QString& fileName) const;

  private:
    TCsvLayout FLayout;
    QByteArray FBytes;
};

// Appends one line to a growing file (a data log), creating the file and its folder when
// missing. EInOutError naming the path and the system's reason on any failure; the file is
// then as it was before (no part of the line stays for the next one to join).
void AppendCsvLine(const QString& fileName, const QString& line);
