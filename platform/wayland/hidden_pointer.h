// The pointer hidden over the show on Wayland. A client chooses the cursor
// only over its own surfaces, so the pointer is hidden where the show is:
// a blank cursor on the show's windows and on every window inside them.
// Whatever sets another cursor on one of those windows meanwhile (the
// browser does, as the pointer moves over a page) is overruled at once.
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

namespace websaver {

class HiddenPointer {
 public:
  // `windows` must outlive this object.
  explicit HiddenPointer(std::vector<GtkWindow*> windows);
  ~HiddenPointer();
  HiddenPointer(const HiddenPointer&) = delete;
  HiddenPointer& operator=(const HiddenPointer&) = delete;

  // Hides or shows the pointer over the windows, which must be shown;
  // repeating either changes nothing.
  void SetHidden(bool hidden);

 private:
  struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
  };
  template <typename T>
  using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

  static void OnCursorChanged(GdkWindow* window, GParamSpec* property, gpointer pointer);
  void Blank(GdkWindow* window);

  std::vector<GtkWindow*> windows_;
  ObjectPtr<GdkCursor> blank_;
  // The windows blanked, held until the pointer shows again: they may be
  // destroyed meanwhile, which leaves them harmless to change.
  std::vector<ObjectPtr<GdkWindow>> blanked_;
};

}  // namespace websaver
