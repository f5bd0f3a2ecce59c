// The message a screensaver's author may have shown when the show ends.
#pragma once

#include <string>
#include <string_view>

namespace websaver {

// `nag_text` as it is shown: every "$$", taken left to right without
// overlap, becomes a line break ("\r\n"), and the text is made UTF-8.
std::string ClosingMessage(std::string_view nag_text);

}  // namespace websaver
