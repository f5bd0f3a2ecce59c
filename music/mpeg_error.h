// TMPEGError: how the MPEG player reports a failure, with the decoder
// module's error code or one of its own.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace websaver {

// Codes the player raises itself, beside the module's 1 to 5.
inline constexpr std::uint8_t kMpegNotLoaded = 0;
inline constexpr std::uint8_t kMpegIncorrectMode = 2;
inline constexpr std::uint8_t kMpegInputStreamError = 3;
inline constexpr std::uint8_t kMpegNoStreamName = 254;

class TMPEGError : public std::runtime_error {
 public:
  TMPEGError(const std::string& message, std::uint8_t error_code)
      : std::runtime_error(message), ErrorCode(error_code) {}

  std::uint8_t ErrorCode;
};

// The message for an error code: "MPEG library not loaded" for 0, the
// module's messages for 1 to 5, "Unknown decoder error" for anything else.
const char* MPEGErrorMessage(std::int32_t code);

// The error for `code`: its message, and the code in a byte.
TMPEGError MPEGErrorFor(std::int32_t code);

}  // namespace websaver
