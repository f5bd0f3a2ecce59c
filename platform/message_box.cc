#include "platform/message_box.h"

#include <vector>

#include "platform/dialog_over_show.h"

namespace websaver {
namespace {

// The boxes up, innermost last. Main thread only, like the boxes.
std::vector<GtkDialog*>& OpenBoxes() {
  static std::vector<GtkDialog*> boxes;
  return boxes;
}

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon, GtkWindow* show) {
  GtkMessageType type = GTK_MESSAGE_OTHER;
  if (icon == MessageIcon::kInformation) type = GTK_MESSAGE_INFO;
  if (icon == MessageIcon::kError) type = GTK_MESSAGE_ERROR;
  GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  DialogOverShow over_show(GTK_WINDOW(box), show);
  OpenBoxes().push_back(GTK_DIALOG(box));
  gtk_dialog_run(GTK_DIALOG(box));
  std::erase(OpenBoxes(), GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

void CloseMessageBoxes() {
  // Answering a box only ends its loop; the box goes when its call returns.
  for (GtkDialog* box : OpenBoxes()) gtk_dialog_response(box, GTK_RESPONSE_OK);
}

}  // namespace websaver
