#pragma once
#include "Trace.h"

#include <QStringList>
#include <algorithm>

// Records the trace lines while it exists.
class TTraceRecorder
{
  public:
    TTraceRecorder() : FSink(Trace::AddSink([this](const QString& l) { Lines << l; })) {}
    ~TTraceRecorder() { Trace::RemoveSink(FSink); }
    TTraceRecorder(const TTraceRecorder&) = delete;
    TTraceRecorder& operator=(const TTraceRecorder&) = delete;
    bool Contains(const QString& text) const
    {
        return std::any_of(Lines.begin(), Lines.end(),
                           [&](const QString& l) { return l.contains(text); });
    }
    QStringList Lines;

  private:
    int FSink;
};
