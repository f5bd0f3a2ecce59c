// Modal message boxes, standing in for MessageBox: plain text, never
// markup, one OK button, kept above a full-screen show. Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace websaver {

enum class MessageIcon { kNone, kInformation, kError };

// Shows the box and returns when it is dismissed, by the user or by
// CloseMessageBoxes. Over a show's window `show`, when given, where that
// takes more than keeping the box above (platform/dialog_over_show.h).
void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                    GtkWindow* show = nullptr);

// Dismisses every box that ShowMessageBox has up, as if its OK button were
// pressed; each of those calls returns as soon as control comes back to it.
void CloseMessageBoxes();

}  // namespace websaver
