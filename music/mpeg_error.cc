/*
 * Looks up a code's message by index in a six-entry table, with a fallback outside 0 to 5, and
 * wraps it in TMPEGError.
 */
#include "music/mpeg_error.h"

#include <iterator>

namespace websaver {

const char* MPEGErrorMessage(std::int32_t code) {
  static constexpr const char* kMessages[] = {
      "MPEG library not loaded", "Internal decoder error",       "Incorrect mode",
      "Input stream error",      "Input stream is non-seekable", "Output device failure",
  };
  if (code < 0 || code >= static_cast<std::int32_t>(std::size(kMessages))) return "Unknown decoder error";
  return kMessages[code];
}

TMPEGError MPEGErrorFor(std::int32_t code) {
  // Codes above 255 wrap in the byte.
  return TMPEGError(MPEGErrorMessage(code), static_cast<std::uint8_t>(code));
}

}  // namespace websaver
