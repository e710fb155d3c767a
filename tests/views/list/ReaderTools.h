#pragma once
// Real readers for files the program writes: xlrd for Excel sheets, Python's csv module for
// text exports, pdftotext for reports. Each returns nullopt when the reader is not installed.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <optional>

inline std::optional<QByteArray> RunReader(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

// The sheet's cells as rows of texts (numbers as Python prints them).
inline std::optional<QJsonArray> ReadXlsRows(const QString& file)
{
    static const char* script = R"(
import json, sys, xlrd
sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
rows = []
for r in range(sh.nrows):
    row = []
    for c in range(sh.ncols):
        cell = sh.cell(r, c)
        row.append(cell.value if cell.ctype != xlrd.XL_CELL_EMPTY else None)
    rows.append(row)
print(json.dumps(rows))
)";
    auto out = RunReader("/usr/bin/python3", {"-c", script, file});
    if (!out)
        return std::nullopt;
    return QJsonDocument::fromJson(*out).array();
}

inline std::optional<QJsonArray> ReadCsvRows(const QString& file)
{
    static const char* script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='cp1252') as f:
    print(json.dumps(list(csv.reader(f))))
)";
    auto out = RunReader("/usr/bin/python3", {"-c", script, file});
    if (!out)
        return std::nullopt;
    return QJsonDocument::fromJson(*out).array();
}

inline std::optional<QString> PdfText(const QString& file)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return std::nullopt;
    auto out = RunReader("pdftotext", {"-layout", file, "-"});
    if (!out)
        return std::nullopt;
    return QString::fromUtf8(*out);
}
