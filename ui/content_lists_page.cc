/*
 * Builds the "Pages & Music" tab on a fixed-layout sheet and binds it to the model: a stack holds
 * one sheet per list, each backed by a list store that mirrors its ContentListModel, and a radio
 * pair picks which sheet shows. List edits go to the model first, and Refill then rebuilds the
 * whole store from the model and reselects a row, so the view never holds state of its own. All
 * signal handlers are static, run inside AtCBoundary, and get the page, one of its two
 * ListControls members or the tab model as data. The small note shows the save file unless an
 * entry was just refused.
 */
#include "ui/content_lists_page.h"

#include <optional>
#include <utility>

#include "dialogs/config_dialog_model.h"
#include "platform/c_boundary.h"
#include "ui/config_dialog_look.h"

namespace websaver {
namespace {

// The sheet is 389 by 173 pixels, as the other tabs' are.
constexpr int kSheetWidth = 389;
constexpr int kSheetHeight = 173;
// Both radios sit on the top line; the choice at y 1, 20 high, has its middle roughly level with
// the 17-pixel radios at y 3.
constexpr Place kWebRadio{8, 3, 90, 17};
constexpr Place kMusicRadio{104, 3, 70, 17};
// Right of the switch, on the same line: the choice for the other monitors
// and its label.
constexpr Place kMonitorsLabel{178, 3, 86, 17};
constexpr Place kMonitorsChoice{266, 1, 119, 20};
// The lists run from y 23 to 151, leaving 155 to 173 for the note and the check box below them.
constexpr Place kLists{0, 23, kSheetWidth, 128};
// Below the lists: the small text, and at its right the switch that has
// each page shown only once it is ready.
constexpr Place kNote{6, 155, 205, 14};
constexpr Place kPreloadCheck{215, 153, 170, 17};
// On each list's sheet: the list, the address row below it, and a column
// of buttons at its right with room for five.
constexpr Place kListView{4, 0, 296, 101};
// The address box ends at 246 and Add runs from 250 to 300, the list's right edge (4 + 296); the
// buttons then fill 306 to 385 of the 389-pixel sheet.
constexpr Place kAddress{4, 106, 242, 21};
constexpr Place kAdd{250, 106, 50, 21};
constexpr int kButtonsLeft = 306;
constexpr int kButtonWidth = 79;
constexpr int kButtonHeight = 21;
// Slot n is at y n × 26: slots 0 to 4 are at 0, 26, 52, 78 and 104, so slot 4 ends at 125, inside
// the 128-pixel stack.
constexpr int kButtonStep = 26;

// The order must match the column types given to gtk_list_store_new: boolean, string, string,
// boolean.
enum Column : int { kOnColumn, kShownColumn, kTooltipColumn, kSkippedColumn, kColumnCount };

// The grey of an entry the show skips.
constexpr char kSkippedColour[] = "#808080";

GtkWidget* MakeButton(const char* caption) {
  GtkWidget* button = gtk_button_new_with_mnemonic(caption);
  AddClass(button, kPushButtonClass);
  return button;
}

// `slot` counts rows in the column of buttons at the right of a list's sheet.
GtkWidget* PutButton(GtkWidget* fixed, const char* caption, int slot) {
  return Put(fixed, MakeButton(caption), {kButtonsLeft, slot * kButtonStep, kButtonWidth, kButtonHeight});
}

}  // namespace

ContentListsPage::ContentListsPage(ContentTabModel& model, const std::string& save_file)
    : save_note_("OK saves to " + LabelText(save_file)) {
  sheet_ = gtk_fixed_new();
  gtk_widget_set_size_request(sheet_, kSheetWidth, kSheetHeight);

  GtkWidget* web_radio = Put(sheet_, gtk_radio_button_new_with_label(nullptr, "Web pages"), kWebRadio);
  Put(sheet_, gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(web_radio), "Music"), kMusicRadio);
  // Only the Web radio is connected: switching between the grouped radios toggles both, so this
  // one handler sees every switch.
  g_signal_connect(web_radio, "toggled", G_CALLBACK(OnSwitchList), this);

  GtkWidget* monitors_label = Put(sheet_, gtk_label_new("Other monitors:"), kMonitorsLabel);
  gtk_label_set_xalign(GTK_LABEL(monitors_label), 1);
  GtkWidget* monitors = Put(sheet_, gtk_combo_box_text_new(), kMonitorsChoice);
  AddClass(monitors, kChoiceClass);
  for (const char* choice : kWebMonitorsChoices) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(monitors), choice);
  // The model's value is an index into kWebMonitorsChoices, in the order they were appended. The
  // widget is set before "changed" is connected, so this doesn't write back to the model; the
  // preload check below follows the same order.
  gtk_combo_box_set_active(GTK_COMBO_BOX(monitors), model.WebMonitors());
  gtk_label_set_mnemonic_widget(GTK_LABEL(monitors_label), monitors);
  g_signal_connect(monitors, "changed", G_CALLBACK(OnMonitorsChosen), &model);

  GtkWidget* preload = Put(sheet_, MakeCheck("Show each page when ready"), kPreloadCheck);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(preload), model.WebPreload());
  g_signal_connect(preload, "toggled", G_CALLBACK(OnPreloadToggled), &model);

  // The stack must exist before BuildList, which adds each list's sheet to it.
  lists_ = Put(sheet_, gtk_stack_new(), kLists);
  BuildList(web_, model.Web());
  BuildList(music_, model.Music());
  // "Add…" takes slot 3 on the Music sheet only, after BuildList has made that sheet.
  GtkWidget* add_files = PutButton(music_.sheet, "Add…", 3);
  g_signal_connect(add_files, "clicked", G_CALLBACK(OnAddFiles), this);

  note_ = Put(sheet_, gtk_label_new(nullptr), kNote);
  gtk_label_set_xalign(GTK_LABEL(note_), 0);
  gtk_label_set_single_line_mode(GTK_LABEL(note_), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(note_), PANGO_ELLIPSIZE_MIDDLE);
  // Together with middle ellipsizing, this keeps the label from asking for its text's full width,
  // so a long path is shortened to fit the 205-pixel place; the full text goes into the tooltip.
  gtk_label_set_max_width_chars(GTK_LABEL(note_), 0);
  AddClass(note_, kSaveNoteClass);
  // The note is made last and starts on the save note.
  ShowNote("");
}

ContentListsPage::~ContentListsPage() {
  // A chooser still open at this point would otherwise call OnChooserResponse on a page that no
  // longer exists; chooser_ itself is destroyed after this as a member.
  if (chooser_) g_signal_handlers_disconnect_by_data(chooser_->get(), this);
}

bool ContentListsPage::IsAddressBox(const GtkWidget* widget) const {
  return widget && (widget == web_.address || widget == music_.address);
}

void ContentListsPage::AddWebButton(const char* caption, int slot, WebButtonClick clicked) {
  // Each WebButton lives behind a unique_ptr, so the raw pointer given to the signal stays valid
  // as the vector grows.
  web_buttons_.push_back(std::make_unique<WebButton>(WebButton{this, std::move(clicked)}));
  g_signal_connect(PutButton(web_.sheet, caption, slot), "clicked", G_CALLBACK(OnWebButton), web_buttons_.back().get());
}

void ContentListsPage::BuildList(ListControls& list, ContentListModel& model) {
  // `list` is web_ or music_, a member, so the &list given to the signals below stays valid as
  // long as the page does.
  list.page = this;
  list.model = &model;
  list.sheet = gtk_fixed_new();
  gtk_stack_add_named(GTK_STACK(lists_), list.sheet, model.Section().c_str());

  list.store = gtk_list_store_new(kColumnCount, G_TYPE_BOOLEAN, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_BOOLEAN);
  list.view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(list.store));
  // The view holds its own reference to the store.
  g_object_unref(list.store);  // the view holds it
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(list.view), FALSE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(list.view), FALSE);
  gtk_widget_set_has_tooltip(list.view, TRUE);
  g_signal_connect(list.view, "query-tooltip", G_CALLBACK(OnQueryTooltip), nullptr);

  GtkCellRenderer* check = gtk_cell_renderer_toggle_new();
  g_signal_connect(check, "toggled", G_CALLBACK(OnToggled), &list);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list.view), -1, "On", check, "active", kOnColumn, nullptr);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  // The grey is set once on the renderer, but "foreground-set" is bound to the skipped column, so
  // only skipped rows are drawn in it.
  g_object_set(text, "ellipsize", PANGO_ELLIPSIZE_END, "foreground", kSkippedColour, nullptr);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list.view), -1, "Entry", text, "text", kShownColumn,
                                              "foreground-set", kSkippedColumn, nullptr);

  GtkWidget* scrolled = Put(list.sheet, gtk_scrolled_window_new(nullptr, nullptr), kListView);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  AddClass(scrolled, kContentListClass);
  gtk_container_add(GTK_CONTAINER(scrolled), list.view);

  list.address = Put(list.sheet, gtk_entry_new(), kAddress);
  // A width of one character lets the entry accept the 242-pixel width of its place instead of
  // asking for its default width.
  gtk_entry_set_width_chars(GTK_ENTRY(list.address), 1);
  AddClass(list.address, kAddressClass);
  // Enter in the box and the Add button both go to OnAdd, whose first parameter is a plain
  // GtkWidget so that either sender fits.
  g_signal_connect(list.address, "activate", G_CALLBACK(OnAdd), &list);
  g_signal_connect(list.address, "changed", G_CALLBACK(OnAddressChanged), this);
  GtkWidget* add = Put(list.sheet, MakeButton("Add"), kAdd);
  g_signal_connect(add, "clicked", G_CALLBACK(OnAdd), &list);

  g_signal_connect(PutButton(list.sheet, "Remove", 0), "clicked", G_CALLBACK(OnRemove), &list);
  g_signal_connect(PutButton(list.sheet, "Up", 1), "clicked", G_CALLBACK(OnUp), &list);
  g_signal_connect(PutButton(list.sheet, "Down", 2), "clicked", G_CALLBACK(OnDown), &list);
  Refill(list, -1);
}

// Rebuilds every row from the model. A `selected` outside 0 to Size() − 1, such as -1, leaves no
// row under the cursor; otherwise that row gets the cursor and the selection.
void ContentListsPage::Refill(ListControls& list, int selected) {
  gtk_list_store_clear(list.store);
  for (std::size_t i = 0; i < list.model->Size(); ++i) {
    const ContentRow row = list.model->Row(i);
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(list.store, &iter, -1, kOnColumn, row.on, kShownColumn, row.shown.c_str(),
                                      kTooltipColumn, row.tooltip.c_str(), kSkippedColumn, row.skipped, -1);
  }
  if (selected < 0 || static_cast<std::size_t>(selected) >= list.model->Size()) return;
  GtkTreePath* path = gtk_tree_path_new_from_indices(selected, -1);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(list.view), path, nullptr, FALSE);
  gtk_tree_path_free(path);
}

void ContentListsPage::ShowNote(const std::string& problem) {
  // An empty `problem` shows the save note and takes the problem class off; any other text is
  // shown with that class.
  const std::string& text = problem.empty() ? save_note_ : problem;
  gtk_label_set_text(GTK_LABEL(note_), text.c_str());
  // The label may be ellipsized, so the tooltip carries the whole text.
  gtk_widget_set_tooltip_text(note_, text.c_str());
  GtkStyleContext* style = gtk_widget_get_style_context(note_);
  if (problem.empty()) {
    gtk_style_context_remove_class(style, kProblemClass);
  } else {
    gtk_style_context_add_class(style, kProblemClass);
  }
}

// The store is flat and in model order, so the first index of the selected row's path is its model
// index; -1 when nothing is selected.
int ContentListsPage::Selected(const ListControls& list) {
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(list.view)), &model, &iter)) {
    return -1;
  }
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  const int index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return index;
}

void ContentListsPage::AddTyped(ListControls& list) {
  const std::string typed = gtk_entry_get_text(GTK_ENTRY(list.address));
  // Add returns a reason when it refuses the text; the typed text then stays in the box so it can
  // be corrected.
  if (std::optional<std::string> problem = list.model->Add(typed)) {
    ShowNote(*problem);
    return;
  }
  // Clearing the box also fires "changed", which resets the note as the next line does.
  gtk_entry_set_text(GTK_ENTRY(list.address), "");
  ShowNote("");
  // Selects the list's last row.
  Refill(list, static_cast<int>(list.model->Size()) - 1);
}

void ContentListsPage::OpenChooser() {
  if (chooser_) {
    // A second click only raises the open chooser instead of making another.
    gtk_window_present(chooser_->get());
    return;
  }
  GtkWidget* dialog = gtk_file_chooser_dialog_new("Add Music", GTK_WINDOW(gtk_widget_get_toplevel(sheet_)),
                                                  GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL, "_Add",
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  // chooser_ owns the dialog until OnChooserResponse or the destructor lets it go.
  chooser_ = std::make_unique<ToplevelWindow>(GTK_WINDOW(dialog));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  GtkFileFilter* audio = gtk_file_filter_new();
  gtk_file_filter_set_name(audio, "Audio files");
  gtk_file_filter_add_mime_type(audio, "audio/*");
  // A file is offered when either its MIME type is audio or its name matches one of these
  // patterns.
  for (const char* pattern : {"*.mp3", "*.wav", "*.ogg", "*.oga", "*.flac", "*.m4a", "*.aac", "*.wma", "*.mid"}) {
    gtk_file_filter_add_pattern(audio, pattern);
  }
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), audio);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "All files");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), all);
  g_signal_connect(dialog, "response", G_CALLBACK(OnChooserResponse), this);
  gtk_widget_show(dialog);
}

void ContentListsPage::OnSwitchList(GtkToggleButton* web, ContentListsPage* page) {
  AtCBoundary("switching lists", [&] {
    // The handler fires both when the Web radio turns on and when it turns off, so the state
    // decides which sheet is shown.
    const ListControls& shown = gtk_toggle_button_get_active(web) ? page->web_ : page->music_;
    gtk_stack_set_visible_child(GTK_STACK(page->lists_), shown.sheet);
  });
}

void ContentListsPage::OnMonitorsChosen(GtkComboBox* choice, ContentTabModel* model) {
  AtCBoundary("choosing what the other monitors show",
              [&] { model->SetWebMonitors(gtk_combo_box_get_active(choice)); });
}

void ContentListsPage::OnPreloadToggled(GtkToggleButton* check, ContentTabModel* model) {
  AtCBoundary("switching pages shown when ready", [&] { model->SetWebPreload(gtk_toggle_button_get_active(check)); });
}

void ContentListsPage::OnToggled(GtkCellRendererToggle* cell, gchar* path, ListControls* list) {
  AtCBoundary("switching an entry", [&] {
    GtkTreePath* tree_path = gtk_tree_path_new_from_string(path);
    const int index = gtk_tree_path_get_indices(tree_path)[0];
    gtk_tree_path_free(tree_path);
    // The toggle renderer doesn't flip its own state, so the new value is the opposite of the
    // cell's current one; Refill then shows what the model kept and keeps the row selected.
    list->model->SetOn(static_cast<std::size_t>(index), !gtk_cell_renderer_toggle_get_active(cell));
    list->page->Refill(*list, index);
  });
}

void ContentListsPage::OnAdd(GtkWidget*, ListControls* list) {
  AtCBoundary("adding an entry", [&] { list->page->AddTyped(*list); });
}

void ContentListsPage::OnAddressChanged(GtkEditable*, ContentListsPage* page) {
  // Any typing takes a refusal off the note and brings back the save note.
  AtCBoundary("typing an entry", [&] { page->ShowNote(""); });
}

void ContentListsPage::OnRemove(GtkButton*, ListControls* list) {
  AtCBoundary("removing an entry", [&] {
    const int index = Selected(*list);
    if (index < 0) return;
    list->model->Remove(static_cast<std::size_t>(index));
    const int left = static_cast<int>(list->model->Size());
    // The selection stays at the same index, or moves to the new last row: removing row 2 of 3
    // leaves 2 rows and selects row 1; removing the only row gives -1, so nothing is selected.
    list->page->Refill(*list, index < left ? index : left - 1);
  });
}

void ContentListsPage::OnUp(GtkButton*, ListControls* list) {
  AtCBoundary("moving an entry", [&] {
    const int index = Selected(*list);
    // `index > 0` skips both the top row and no selection; the list is refilled only when the
    // model reports a move, and the selection follows the entry.
    if (index > 0 && list->model->MoveUp(static_cast<std::size_t>(index))) list->page->Refill(*list, index - 1);
  });
}

void ContentListsPage::OnDown(GtkButton*, ListControls* list) {
  AtCBoundary("moving an entry", [&] {
    const int index = Selected(*list);
    // At the bottom row it is MoveDown's result that decides whether anything happens.
    if (index >= 0 && list->model->MoveDown(static_cast<std::size_t>(index))) list->page->Refill(*list, index + 1);
  });
}

void ContentListsPage::OnAddFiles(GtkButton*, ContentListsPage* page) {
  AtCBoundary("opening the file chooser", [&] { page->OpenChooser(); });
}

void ContentListsPage::OnWebButton(GtkButton*, WebButton* web_button) {
  AtCBoundary("a Web list button", [&] {
    const ListControls& web = web_button->page->web_;
    const int index = Selected(web);
    std::optional<std::string> selected;
    // The callback gets the row's text as shown, or nullopt when nothing is selected.
    if (index >= 0) selected = web.model->Row(static_cast<std::size_t>(index)).shown;
    web_button->clicked(selected);
  });
}

// Every chosen file is offered to the Music model; when several are refused, only the last reason
// is kept. Any response, Cancel included, closes the chooser.
void ContentListsPage::OnChooserResponse(GtkDialog* chooser, gint response, ContentListsPage* page) {
  AtCBoundary("adding files", [&] {
    std::string problem;
    if (response == GTK_RESPONSE_ACCEPT) {
      GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
      for (GSList* name = names; name; name = name->next) {
        if (std::optional<std::string> refused = page->music_.model->Add(static_cast<const char*>(name->data))) {
          problem = *refused;
        }
      }
      g_slist_free_full(names, g_free);
    }
    // No later signal from this chooser reaches the page.
    g_signal_handlers_disconnect_by_data(chooser, page);
    // The chooser goes after its handler is done with it.
    std::unique_ptr<ToplevelWindow> gone = std::move(page->chooser_);
    page->ShowNote(problem);
    // The last row is selected even after Cancel.
    page->Refill(page->music_, static_cast<int>(page->music_.model->Size()) - 1);
  });
}

gboolean ContentListsPage::OnQueryTooltip(GtkWidget* view, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                                          gpointer) {
  gboolean shown = FALSE;
  AtCBoundary("showing a hint", [&] {
    GtkTreeModel* model = nullptr;
    GtkTreePath* path = nullptr;
    GtkTreeIter iter;
    // This converts x and y in place to the view's coordinates and fails when no row is under the
    // pointer or, from the keyboard, at the cursor; no tooltip is shown then.
    if (!gtk_tree_view_get_tooltip_context(GTK_TREE_VIEW(view), &x, &y, keyboard, &model, &path, &iter)) return;
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, kTooltipColumn, &text, -1);
    // Rows with an empty tooltip column show no tooltip.
    if (text && *text) {
      gtk_tooltip_set_text(tooltip, text);
      // Ties the tooltip to the row's area, so it stays up while the pointer moves within that
      // row.
      gtk_tree_view_set_tooltip_row(GTK_TREE_VIEW(view), tooltip, path);
      shown = TRUE;
    }
    g_free(text);
    gtk_tree_path_free(path);
  });
  return shown;
}

}  // namespace websaver
