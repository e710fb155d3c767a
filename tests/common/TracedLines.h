#pragma once
// The trace lines sent while it lives, for a test that checks what the program traced.
#include "Trace.h"

#include <QStringList>

class TTracedLines
{
  public:
    TTracedLines() : FSink(Trace::AddSink([this](const QString& line) { Lines << line; })) {}
    ~TTracedLines() { Trace::RemoveSink(FSink); }
    TTracedLines(const TTracedLines&) = delete;
    TTracedLines& operator=(const TTracedLines&) = delete;

    QStringList Lines;

  private:
    int FSink;
};
