#pragma once
// The about library's one export. Texts are 8-bit (Windows-1252; the file path in the file
// system's encoding) and copied; a null text counts as empty. The result is true when the about
// window was shown and closed, false when anything failed; nothing is ever thrown to the caller.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) bool
ShowAbout(const char* file, const char* product, const char* productType, const char* secondTitle,
          int32_t brandVisible, const char* developedBy, const char* trademark,
          const char* registeredTrademark, uint8_t markSwitch, uint8_t reserved10,
          uint8_t reserved11, const char* reserved12, const char* reserved13,
          const char* reserved14, const char* reserved15, const char* reserved16,
          const char* reserved17);
}
