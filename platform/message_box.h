// Modal message boxes, standing in for MessageBox: plain text, never
// markup, one OK button, kept above a full-screen show.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace websaver {

enum class MessageIcon { kNone, kInformation };

// Shows the box and returns when it is dismissed.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon);

}  // namespace websaver
