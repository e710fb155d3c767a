// The diagnostic-switch file ("debug.key") in the program's folder, with any content: the
// switches and the trace destination read from it, never a crash.
//
// Input: the file.
#include "FuzzSupport.h"
#include "app_info.h"
#include "pd_startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApp();
    FuzzWriteFile(QStringLiteral("debug.key"),
                  QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    TAppInfo info(FuzzDir() + QStringLiteral("rvdesk"), FuzzDir() + QStringLiteral("home"));
    if (!info.DebugMode)
        FuzzFail("the switch file was not seen");
    for (const QString* s :
         {&kSwitchCodeSiteViewer, &kSwitchCodeSiteToFile, &kSwitchCodeSiteToRemote,
          &kSwitchDispatchLogging, &kSwitchMakeErrorTimeout, &kSwitchAllowMultipleInstances})
        (void)info.HasDebugKey(*s);
    const QString tcp = info.DebugKeyStartingWith(QStringLiteral("TCP"));
    if (!tcp.isEmpty() && !tcp.startsWith(QStringLiteral("TCP"), Qt::CaseInsensitive))
        FuzzFail("a line that does not begin with the prefix");
    (void)CodeSiteDestination(info);
    return 0;
}
