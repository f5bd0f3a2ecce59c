// The address the browser is sent to for a Web list entry, as a full URI.
#pragma once

#include <string>
#include <string_view>

namespace websaver {

// An entry with a scheme ("https://...", "file://...", "about:blank",
// "data:...") as it is; the absolute path of an existing file as a file://
// URI; anything else with "http://" in front, so "example.com/page" and
// "localhost:8080" are web addresses.
std::string NavigationAddress(std::string_view entry);

}  // namespace websaver
