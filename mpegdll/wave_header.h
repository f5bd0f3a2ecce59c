// Telling a WAV file from MPEG audio by its first bytes. libmpg123 looks for
// frames inside any RIFF file, since MPEG audio can come wrapped in one, and
// PCM samples close to silence hold plenty of bytes that pass for frame
// headers.
#pragma once

#include <cstddef>
#include <string_view>

namespace websaver::mpegdll {

// How many of a file's first bytes IsWaveOfOtherAudio looks at, at most.
constexpr std::size_t kWaveHeadSize = 256;

// True when `head`, a file's first bytes, starts a RIFF WAVE file whose
// format chunk (within `head`) names audio other than MPEG.
bool IsWaveOfOtherAudio(std::string_view head);

}  // namespace websaver::mpegdll
