#pragma once
// The tracing facility: method enter and exit, messages, and destinations chosen at start from
// the diagnostic switches. Destination text: items separated by ","; "Viewer" is standard error,
// "File[Path=...;MaxSize=<KB>;MaxParts=<n>]" a rotating file, "TCP[Host=...;Port=...]" (or
// "TCP:<host>:<port>") a TCP socket. While tracing is disabled each call costs one flag test.
#include <QString>
#include <functional>

namespace Trace {

bool Enabled();
// Sets the destinations and enables tracing; an empty text disables it.
void SetDestination(const QString& destination);
QString Destination();
void Disable();

void Send(const QString& message);
void SendError(const QString& message);
void SendWarning(const QString& message);
void EnterMethod(const QString& name);
void ExitMethod(const QString& name);

// A sink that receives every line while it is installed, enabled or not (tests, the log view).
using TSink = std::function<void(const QString& line)>;
int AddSink(TSink sink);
void RemoveSink(int id);

// Enter on construction, exit on destruction, on every path.
class TMethod
{
  public:
    explicit TMethod(const char* name);
    ~TMethod();
    TMethod(const TMethod&) = delete;
    TMethod& operator=(const TMethod&) = delete;

  private:
    const char* FName;
    bool FActive;
};

} // namespace Trace

#define RV_TRACE_CAT2(a, b) a##b
#define RV_TRACE_CAT(a, b) RV_TRACE_CAT2(a, b)
// Traces entry and exit of the enclosing method under the given qualified name.
#define TRACE_METHOD(name) const Trace::TMethod RV_TRACE_CAT(traceMethod_, __LINE__)(name)
