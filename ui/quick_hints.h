// Tooltips that show a set time after the pointer comes onto a widget. GTK's
// own tooltips wait half a second, and since GTK 3.10 that wait cannot be
// changed; the settings dialog shows its link targets after 100 ms.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/toplevel_window.h"

namespace websaver {

class QuickHints {
 public:
  // Hints of `owner`'s widgets, shown `delay_ms` after the pointer enters
  // one of them.
  QuickHints(GtkWindow* owner, unsigned delay_ms);
  ~QuickHints();
  QuickHints(const QuickHints&) = delete;
  QuickHints& operator=(const QuickHints&) = delete;

  // Shows `text` (plain text, UTF-8) as the hint of `widget`, which must
  // receive its own crossing events (an event box does); an empty text
  // shows none. A later call replaces the text.
  void Set(GtkWidget* widget, std::string text);

  // Hides the hint on screen, if any, and forgets a pending one.
  void Hide();

 private:
  struct Hint {
    GtkWidget* widget;
    std::string text;
  };

  static gboolean OnEnter(GtkWidget* widget, GdkEventCrossing* event, QuickHints* self);
  static gboolean OnLeave(GtkWidget* widget, GdkEventCrossing* event, QuickHints* self);
  static gboolean OnPress(GtkWidget* widget, GdkEvent* event, QuickHints* self);
  static gboolean OnDelay(gpointer self);
  void Show();

  GtkWindow* owner_;
  unsigned delay_ms_;
  ToplevelWindow popup_;
  GtkWidget* text_;
  std::vector<Hint> hints_;
  GtkWidget* pending_ = nullptr;
  double pointer_x_ = 0;
  double pointer_y_ = 0;
  guint delay_ = 0;
};

}  // namespace websaver
