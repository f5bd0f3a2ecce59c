// The settings dialog's "Pages & Music" tab: the settings file's Web and
// Music lists, one shown at a time, each with a check column for the
// entries' switches, an address box with "Add", and "Remove", "Up" and
// "Down" (the Music list also "Add…", a file chooser); beside the switch
// between the lists, "Other monitors:" with a choice of what the monitors
// other than the primary show; below the lists, in small text, the file OK
// writes, or why an entry typed was refused, and beside it "Show each page
// when ready" (WebPreload).
//
// ContentTabModel decides what goes where; this builds the GTK widgets and
// binds them to it. Main thread only. The file chooser is a window of its
// own, answered through its response signal; it goes with the page.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/content_lists_model.h"
#include "platform/toplevel_window.h"

namespace websaver {

class ContentListsPage {
 public:
  // A page on `model`, which must outlive it, naming `save_file` as where
  // OK writes. Sheet() is to be put into the dialog's page control.
  ContentListsPage(ContentTabModel& model, const std::string& save_file);
  ~ContentListsPage();
  ContentListsPage(const ContentListsPage&) = delete;
  ContentListsPage& operator=(const ContentListsPage&) = delete;

  GtkWidget* Sheet() const { return sheet_; }

  // Whether `widget` is one of the address boxes, where Enter adds what was
  // typed instead of pressing the dialog's default button.
  bool IsAddressBox(const GtkWidget* widget) const;

  // The Web list's selected entry as the tab shows it (an address or a full
  // path); nullopt when none is selected.
  using WebButtonClick = std::function<void(const std::optional<std::string>& selected)>;
  // Puts a button captioned `caption` into the Web list's column of buttons,
  // in `slot` 3 or 4 (the first three hold Remove, Up and Down); a click
  // calls `clicked` with the selected entry.
  void AddWebButton(const char* caption, int slot, WebButtonClick clicked);

 private:
  // The widgets of one list.
  struct WebButton {
    ContentListsPage* page = nullptr;
    WebButtonClick clicked;
  };
  struct ListControls {
    ContentListsPage* page = nullptr;
    ContentListModel* model = nullptr;
    GtkWidget* sheet = nullptr;  // everything below the switch between the lists
    GtkListStore* store = nullptr;
    GtkWidget* view = nullptr;
    GtkWidget* address = nullptr;
  };

  void BuildList(ListControls& list, ContentListModel& model);
  void Refill(ListControls& list, int selected);
  void ShowNote(const std::string& problem);
  void AddTyped(ListControls& list);
  void OpenChooser();
  static int Selected(const ListControls& list);

  static void OnSwitchList(GtkToggleButton* web, ContentListsPage* page);
  static void OnMonitorsChosen(GtkComboBox* choice, ContentTabModel* model);
  static void OnPreloadToggled(GtkToggleButton* check, ContentTabModel* model);
  static void OnToggled(GtkCellRendererToggle* cell, gchar* path, ListControls* list);
  static void OnAdd(GtkWidget* sender, ListControls* list);
  static void OnAddressChanged(GtkEditable* address, ContentListsPage* page);
  static void OnRemove(GtkButton* button, ListControls* list);
  static void OnUp(GtkButton* button, ListControls* list);
  static void OnDown(GtkButton* button, ListControls* list);
  static void OnAddFiles(GtkButton* button, ContentListsPage* page);
  static void OnWebButton(GtkButton* button, WebButton* web_button);
  static void OnChooserResponse(GtkDialog* chooser, gint response, ContentListsPage* page);
  static gboolean OnQueryTooltip(GtkWidget* view, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip, gpointer);

  std::string save_note_;
  GtkWidget* sheet_ = nullptr;
  GtkWidget* lists_ = nullptr;  // a stack of the two lists' sheets
  GtkWidget* note_ = nullptr;
  ListControls web_;
  ListControls music_;
  std::unique_ptr<ToplevelWindow> chooser_;
  std::vector<std::unique_ptr<WebButton>> web_buttons_;
};

}  // namespace websaver
