/*
 * Builds a stand-alone HTML page that says where the settings file goes and how to make one. It
 * inserts the file path and program name HTML-escaped, then returns the page as a percent-encoded
 * data URL, so it can be loaded with no file on disk.
 */
#include "show/missing_settings_page.h"

#include "core/percent_encoding.h"

namespace websaver {
namespace {

// Replaces &, <, > and " with entities, so a path such as C:\A&B shows as written instead of being
// read as markup. Every other byte passes unchanged.
std::string EscapeHtml(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

// Both arguments appear only inside <code> elements, each passed through EscapeHtml.
std::string MissingSettingsPage(const std::string& save_file, const std::string& program) {
  const std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>No settings</title><style>"
      "html{background:#1c2833;color:#eaf2f8;font:20px sans-serif}"
      "body{max-width:46em;margin:12vh auto;padding:0 2em}"
      "code{color:#f9e79f;word-break:break-all}"
      "</style></head><body>"
      "<h1>This screensaver has no settings yet</h1>"
      "<p>Its settings file goes here:</p>"
      "<p><code>" +
      EscapeHtml(save_file) +
      "</code></p>"
      "<p>To make one:</p><ol>"
      "<li>Open the settings dialog: run <code>" +
      EscapeHtml(program) +
      " /c</code>, or press the settings button of this saver in your screensaver's preferences.</li>"
      "<li>On the tab <b>Pages &amp; Music</b>, type a web address with <code>https://</code> or "
      "<code>http://</code> in front and press <b>Add</b>.</li>"
      "<li>Press <b>OK</b>. The dialog saves the file there, and the saver shows that page from its next "
      "start.</li></ol>"
      "<p>A settings file made for this saver elsewhere works too: put it in that place.</p>"
      "</body></html>";
  // The page is percent-encoded after the comma. A raw '#', as in the colours, would otherwise
  // start a URL fragment and cut the page short.
  return "data:text/html;charset=utf-8," + PercentEncode(html);
}

}  // namespace websaver
