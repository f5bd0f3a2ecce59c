// Text from settings files, made fit to show on screen.
//
// The settings file's bytes are kept as they are. Builders on Windows wrote
// them in the ANSI code page; newer files may be UTF-8. So text that is valid
// UTF-8 is taken as it is, and anything else is read as Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace websaver {

// `bytes` as UTF-8.
std::string DisplayText(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace websaver
