#pragma once
// An INI file with the semantics of the Windows profile functions, which the settings file has
// always had: sections and keys match without regard to case (the first match wins, the spelling
// on disk is kept), values are raw text, trimmed, with one pair of enclosing quotes dropped on
// read and no escaping. Every read looks at the file as it is now, so a change another program
// made meanwhile is seen, and every write reaches the file at once through a temp-and-rename,
// keeping every other line byte for byte. The file is UTF-8; a line that is not valid UTF-8
// (written by another program) is read as Windows-1252. A read skips the parse only when the
// file is provably the one parsed before (same inode, size and nanosecond modification time,
// and that time old enough that a later change would have moved it). A file that is there but
// cannot be read (no permission, a read error, a FIFO or folder in its place) reads as empty,
// is traced once, and is not written over for the rest of the run, so that its settings are not
// lost to the few keys written meanwhile.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class TIniFile
{
  public:
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return FFileName; }

    std::optional<QString> ReadValue(const QString& section, const QString& ident) const;
    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    // A value that does not parse as an integer (decimal, or hexadecimal with "$" or "0x")
    // gives the default.
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    // Any non-zero integer reads as true; text that is no integer gives the default.
    bool ReadBool(const QString& section, const QString& ident, bool def) const;
    double ReadFloat(const QString& section, const QString& ident, double def) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    // Keys and values of a section in file order (the first section of that name).
    std::vector<std::pair<QString, QString>> ReadSectionValues(const QString& section) const;

    // Writes return false when the file could not be written; LastError() then says why.
    bool WriteString(const QString& section, const QString& ident, const QString& value);
    bool WriteInteger(const QString& section, const QString& ident, int value);
    bool WriteBool(const QString& section, const QString& ident, bool value);
    bool WriteFloat(const QString& section, const QString& ident, double value);
    bool DeleteKey(const QString& section, const QString& ident);
    QString LastError() const { return FLastError; }

    // The keys and values of a section of an INI text held in memory, by the rules of the reads
    // (any line ends).
    static std::vector<std::pair<QString, QString>> SectionValuesOfText(const QString& text,
                                                                        const QString& section);

    // Parses a settings integer the way the reads do; nullopt when it is no integer.
    static std::optional<int> ParseInteger(const QString& text);

    // The text of one line of the file: UTF-8, or Windows-1252 when it is not valid UTF-8.
    static QString DecodeLine(const QByteArray& raw);

  private:
    struct Line
    {
        QByteArray Raw; // as on disk, without its line end
        QByteArray End; // "\r\n", "\n", "\r" or nothing (the last line)
        QString Text;
    };
    struct Lines
    {
        std::vector<Line> lines;
        QByteArray eol = "\n";
        QStringList Texts() const;
    };
    struct Stamp
    {
        qint64 Size = -1;
        qint64 MtimeNs = 0;
        quint64 Inode = 0;
        quint64 Device = 0;
        bool operator==(const Stamp&) const = default;
    };
    static QStringList splitLines(const QString& text);
    static Lines parse(const QByteArray& bytes);
    static std::vector<std::pair<QString, QString>> sectionValues(const QStringList& lines,
                                                                  const QString& section);
    const Lines& load() const;
    // Empties the cache, and the first time in this run traces why the file was not read.
    void notRead(const QString& reason) const;
    bool save(const Lines& content);
    bool edit(const QString& section, const QString& ident, const std::optional<QString>& value);

    QString FFileName;
    QString FLastError;
    mutable Lines FCache;
    mutable std::optional<Stamp> FCacheStamp; // set only while the cache may be trusted
};
