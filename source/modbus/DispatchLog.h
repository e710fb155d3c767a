#pragma once
// The serial layer's dispatcher log ("APRO.LOG"): one line per block of bytes written or
// received, in hexadecimal, and marker lines that the connection code writes around its scans.
// The file is kept below a size limit by dropping its older half. A line is written whole or not
// at all; a line that cannot be written is traced.
#include <QByteArray>
#include <QString>

enum class TDispatchLogging { dlOff, dlOn, dlAppend };

class TDispatchLog
{
  public:
    QString FileName;        // empty: nothing is written
    qint64 LogSize = 100000; // bytes

    // dlOn starts a fresh file, dlAppend adds to the existing one, dlOff stops logging.
    void SetLogging(TDispatchLogging mode);
    TDispatchLogging Logging() const { return FLogging; }
    bool Active() const { return FLogging != TDispatchLogging::dlOff && !FileName.isEmpty(); }

    void AddMarker(const QString& text);
    // "TX" for bytes written, "RX" for bytes received.
    void LogBytes(const char* direction, const QByteArray& bytes);

  private:
    void writeLine(const QString& line);
    TDispatchLogging FLogging = TDispatchLogging::dlOff;
    bool FFailing = false; // the last line could not be written
};
