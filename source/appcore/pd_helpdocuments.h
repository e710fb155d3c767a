#pragma once
// The help pages and manuals the program opens from its own folder, by file name. The pages are
// copied there when the build is configured and the manuals are rendered when the program is
// built, so that a program built by the start command finds every one of them.
#include <array>

namespace HelpDocuments {
inline constexpr const char* CommHints = "commhints.htm";
inline constexpr const char* ReadMe = "RV-500 ReadMe.htm";
inline constexpr const char* HdtUserManual = "RV-500 HDT User Manual.pdf";
inline constexpr const char* SwUserManual = "RV-500 SW User Manual.pdf";
inline constexpr const char* QuickStartGuide = "RV-500 Quick Start Guide.pdf";

inline constexpr std::array All{CommHints, ReadMe, HdtUserManual, SwUserManual, QuickStartGuide};
} // namespace HelpDocuments
