#include "pd_colophondll.h"

// Placeholder until the about window lands: reports that nothing was shown.
extern "C" bool ShowAbout(const char*, const char*, const char*, const char*, int32_t, const char*,
                          const char*, const char*, uint8_t, uint8_t, uint8_t, const char*,
                          const char*, const char*, const char*, const char*, const char*)
{
    return false;
}
