/*
 * Replaces each "$$" with CR LF in one left-to-right pass, then hands the result to DisplayText
 * for UTF-8.
 */
#include "show/closing_message.h"

#include "core/display_text.h"

namespace websaver {

std::string ClosingMessage(std::string_view nag_text) {
  std::string message;
  message.reserve(nag_text.size());
  std::size_t start = 0;
  // Searching resumes two bytes past each match, so pairs never overlap: "a$$$b" gives "a\r\n$b".
  for (std::size_t found; (found = nag_text.find("$$", start)) != std::string_view::npos; start = found + 2) {
    message.append(nag_text.substr(start, found - start));
    message.append("\r\n");
  }
  message.append(nag_text.substr(start));
  return DisplayText(message);
}

}  // namespace websaver
