#include "mpegdll/wave_header.h"

#include <cstdint>

namespace websaver::mpegdll {
namespace {

// The WAVE format tags of MPEG audio: layers I and II, and layer III.
constexpr std::uint16_t kWaveFormatMpeg = 0x0050;
constexpr std::uint16_t kWaveFormatMpegLayer3 = 0x0055;

std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

bool IsWaveOfOtherAudio(std::string_view head) {
  if (head.size() < 12 || head.substr(0, 4) != "RIFF" || head.substr(8, 4) != "WAVE") return false;
  // Chunks follow one another: an id, a 32-bit size, the data padded to an
  // even length.
  std::size_t at = 12;
  while (at + 10 <= head.size()) {
    if (head.substr(at, 4) == "fmt ") {
      const auto format = static_cast<std::uint16_t>(LittleEndian(head, at + 8, 2));
      return format != kWaveFormatMpeg && format != kWaveFormatMpegLayer3;
    }
    const std::uint64_t size = LittleEndian(head, at + 4, 4);
    at += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace websaver::mpegdll
