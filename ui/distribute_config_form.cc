#include "ui/distribute_config_form.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "core/web_links.h"
#include "platform/message_box.h"
#include "platform/open_link.h"
#include "settings/text_file.h"
#include "ui/config_dialog_look.h"

namespace websaver {
namespace {

constexpr int kClientWidth = 442;
constexpr int kClientHeight = 342;
constexpr unsigned kHintDelayMs = 100;

// Where the controls sit on the window.
constexpr Place kShape1{30, 33, 396, 51};
constexpr Place kAuthorLabel{272, 48, 144, 13};
constexpr Place kWebsiteLabel{140, 63, 276, 13};
constexpr Place kTitleLabel{40, 36};
constexpr Place kCaptionLabel{44, 8};
constexpr Place kTextquorvel{33, 308};
constexpr Place kTextWebsite{98, 308};
constexpr Place kPageControl1{29, 95, 397, 201};
constexpr Place kBtnOK{265, 305, 73, 25};
constexpr Place kButton1{349, 305, 73, 25};

// Labels that size themselves to their text end before the next thing on
// their row, so that a long text from the settings file is cut there and
// the window keeps its size: the title inside Shape1, the caption inside the
// title strip, "- Powered by" before the maker's link, that link before OK,
// the interval's label before the spin box.
constexpr int kTitleMaxWidth = 385;
constexpr int kCaptionMaxWidth = 390;
constexpr int kTextquorvelMaxWidth = 62;
constexpr int kTextWebsiteMaxWidth = 160;
constexpr int kLabel21MaxWidth = 141;
// Room for the last letter of an italic title, which leans past its width.
constexpr int kTitleInkOverhang = 4;

// The tab labels are given fixed widths, so the tabs do not move with the
// font that stands in for the dialog's own.
constexpr int kTabLabelWidths[] = {44, 78, 44, 74};

// The tab sheets (positions inside a sheet are measured from its top left).
constexpr int kSheetWidth = 389;
constexpr int kSheetHeight = 173;

// "Options".
constexpr Place kFlatGroupBox16{14, 11, 241, 86};
constexpr Place kFlatGroupBox17{268, 11, 107, 86};
// Boxes inside a group box are placed from the group box's top left.
constexpr Place Inside(Place group, Place control) {
  return {group.x + control.x, group.y + control.y, control.width, control.height};
}
constexpr Place kWebOfflineCheck = Inside(kFlatGroupBox16, {16, 27, 133, 17});
constexpr Place kWebHideScrollBarCheck = Inside(kFlatGroupBox16, {16, 54, 133, 17});
constexpr Place kWebFlatBorderCheck = Inside(kFlatGroupBox16, {116, 26, 99, 17});
constexpr Place kWebStopPopupCheck = Inside(kFlatGroupBox16, {116, 53, 121, 17});
constexpr Place kWebNormalizeRadio = Inside(kFlatGroupBox17, {17, 26, 73, 17});
constexpr Place kWebShuffleRadio = Inside(kFlatGroupBox17, {17, 50, 57, 17});
constexpr Place kWebStatusCheck{22, 111, 145, 17};
constexpr Place kPlayMusicCheck{22, 131, 149, 17};
constexpr Place kLabel21{177, 113};
constexpr Place kWebIntervalSpin{319, 111, 53, 20};
constexpr int kSpinArrowsWidth = 12;

// "Exit Conditions".
constexpr Place kFlatGroupBox6{18, 11, 255, 96};
constexpr Place kMouseMoveCheck = Inside(kFlatGroupBox6, {20, 21, 181, 17});
constexpr Place kMousePressCheck = Inside(kFlatGroupBox6, {20, 45, 173, 17});
constexpr Place kKeyboardCheck = Inside(kFlatGroupBox6, {20, 69, 173, 17});
constexpr Place kShowCursorCheck{30, 115, 257, 17};
constexpr Place kEscKeyCheck{30, 136, 257, 17};

// A label for text from anywhere: plain text, one line, cut with an ellipsis
// where it does not fit. Its width is what it is given, never its text's.
GtkWidget* MakeLabel(const char* css_class = nullptr) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 0);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  if (css_class) AddClass(label, css_class);
  return label;
}

// Draws the box's child in the box's stead, clipped to the box: nothing of
// it, an underline or an ellipsis included, shows outside. (A draw handler
// cannot clip for the handlers after it: GTK saves and restores the context
// around each.)
gboolean DrawClipped(GtkWidget* box, cairo_t* cr, gpointer) {
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(box), gtk_widget_get_allocated_height(box));
  cairo_clip(cr);
  gtk_container_propagate_draw(GTK_CONTAINER(box), gtk_bin_get_child(GTK_BIN(box)), cr);
  return TRUE;
}

// An event box around `child`, so that the pointer over it is its own and
// does not drag the window, and its drawing stays inside it.
GtkWidget* Boxed(GtkWidget* child) {
  GtkWidget* box = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
  gtk_container_add(GTK_CONTAINER(box), child);
  g_signal_connect(box, "draw", G_CALLBACK(DrawClipped), nullptr);
  return box;
}

int TextWidth(GtkWidget* label) {
  PangoLayout* layout = gtk_widget_create_pango_layout(label, gtk_label_get_text(GTK_LABEL(label)));
  pango_layout_set_attributes(layout, gtk_label_get_attributes(GTK_LABEL(label)));
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  return width;
}

// Sizes a self-sizing label to its text, up to `max_width`.
void FitLabel(GtkWidget* label, int max_width, int slack = 0) {
  gtk_widget_set_size_request(label, std::min(TextWidth(label) + slack, max_width), -1);
}

// Makes `widget` (a label, or a control holding `label`) fit `width` pixels
// when the font standing in for the dialog's is wider than that: the
// dialog's own captions are written a little smaller rather than cut, and
// cut only where that would make them too small to read. Measures shown
// widgets only.
void FitCaption(GtkWidget* widget, GtkWidget* label, int width) {
  constexpr double kSmallestScale = 0.8;
  int needed = TextWidth(label);
  int room = width;
  if (widget != label) {
    int whole = 0;
    gtk_widget_get_preferred_width(widget, &whole, nullptr);
    gtk_widget_get_preferred_width(label, &needed, nullptr);
    room = width - (whole - needed);
  }
  if (needed <= room || needed <= 0 || room <= 0) return;
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_scale_new(std::max(kSmallestScale, room / double(needed))));
  gtk_label_set_attributes(GTK_LABEL(label), attributes);
  pango_attr_list_unref(attributes);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 0);
  gtk_widget_set_size_request(label, std::min(TextWidth(label), room), -1);
}

GtkWidget* MakeFrame(const char* caption) {
  GtkWidget* frame = gtk_frame_new(nullptr);
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_text(GTK_LABEL(label), caption);
  gtk_frame_set_label_widget(GTK_FRAME(frame), label);
  gtk_frame_set_label_align(GTK_FRAME(frame), 0, 0.5);
  return frame;
}

GtkWidget* MakeSheet() {
  GtkWidget* sheet = gtk_fixed_new();
  gtk_widget_set_size_request(sheet, kSheetWidth, kSheetHeight);
  return sheet;
}

void SetFocusChain(GtkWidget* container, std::initializer_list<GtkWidget*> widgets) {
  GList* chain = nullptr;
  for (GtkWidget* widget : widgets) chain = g_list_append(chain, widget);
  // The one way GTK 3 has to give a container an order of its own; its
  // replacement is GTK 4's.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(container), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);
}

bool Checked(GtkWidget* toggle) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle)); }

void SetChecked(GtkWidget* toggle, bool checked) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), checked); }

void SetPointer(GtkWidget* widget, const char* cursor_name) {
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  if (!window) return;
  GdkCursor* cursor = cursor_name ? gdk_cursor_new_from_name(gdk_window_get_display(window), cursor_name) : nullptr;
  gdk_window_set_cursor(window, cursor);
  if (cursor) g_object_unref(cursor);
}

}  // namespace

TDistributeConfigForm::TDistributeConfigForm(LoadedSettings& settings, WebsiteData& website_data)
    : model_(settings.setting, settings.location, ReadReadme(settings.location.InstallationFolder)),
      content_(ReadRegularFile(settings.location.SettingsFile).value_or(""), settings.location,
               settings.setting.WebMonitors, settings.setting.WebPreload),
      content_page_(content_, settings.location.SaveFile),
      sign_ins_(website_data, settings.location.SaverName, window_.get()),
      hints_(window_.get(), kHintDelayMs) {
  BuildWindow();
  FormShow();
}

TDistributeConfigForm::~TDistributeConfigForm() {
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  // The widgets go while the members their handlers use are still here.
  gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void TDistributeConfigForm::BuildWindow() {
  GtkWindow* window = window_.get();
  InstallConfigDialogStyle(gtk_widget_get_screen(GTK_WIDGET(window)));
  gtk_widget_set_name(GTK_WIDGET(window), kConfigDialogName);
  gtk_window_set_title(window, kConfigWindowText);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_widget_set_size_request(GTK_WIDGET(window), kClientWidth, kClientHeight);
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), this);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);

  // Bottom to top.
  Image1 = Put(fixed, gtk_event_box_new(), {0, 0, kClientWidth, kClientHeight});
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(Image1), FALSE);
  gtk_widget_add_events(Image1, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
  g_signal_connect(Image1, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                     PaintBackdrop(cr);
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(Image1, "button-press-event", G_CALLBACK(Image1MouseDown), this);
  g_signal_connect(Image1, "motion-notify-event", G_CALLBACK(Image1MouseMove), this);
  g_signal_connect(Image1, "button-release-event", G_CALLBACK(Image1MouseUp), this);

  Shape1 = Put(fixed, gtk_event_box_new(), kShape1);
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(Shape1), FALSE);
  g_signal_connect(Shape1, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                     PaintShape1(cr, kShape1.width, kShape1.height, kShape1.x);
                     return FALSE;
                   }),
                   nullptr);

  for (LinkLabel* link : {&AuthorLabel, &WebsiteLabel}) {
    link->form = this;
    link->label = MakeLabel();
    gtk_label_set_xalign(GTK_LABEL(link->label), 1);
    link->box = Boxed(link->label);
  }
  Put(fixed, AuthorLabel.box, kAuthorLabel);
  Put(fixed, WebsiteLabel.box, kWebsiteLabel);

  title_label = MakeLabel(kTitleClass);
  Put(fixed, Boxed(title_label), kTitleLabel);
  CaptionLabel = MakeLabel();
  gtk_label_set_text(GTK_LABEL(CaptionLabel), "Quorvel Web Screensaver Properties");
  Put(fixed, Boxed(CaptionLabel), kCaptionLabel);
  _Textquorvel = MakeLabel(kPoweredClass);
  gtk_label_set_text(GTK_LABEL(_Textquorvel), "- Powered by");
  Put(fixed, Boxed(_Textquorvel), kTextquorvel);
  _TextWebsite.form = this;
  _TextWebsite.label = MakeLabel(kMakerLinkClass);
  gtk_label_set_text(GTK_LABEL(_TextWebsite.label), kMakerDomain);
  _TextWebsite.box = Put(fixed, Boxed(_TextWebsite.label), kTextWebsite);
  _TextWebsite.hint = kMakerWebsite;
  _TextWebsite.link = true;

  for (LinkLabel* link : {&AuthorLabel, &WebsiteLabel, &_TextWebsite}) {
    g_signal_connect(link->box, "button-release-event", G_CALLBACK(_TextWebsiteClick), link);
    g_signal_connect(link->box, "enter-notify-event", G_CALLBACK(OnLinkCrossing), link);
    g_signal_connect(link->box, "leave-notify-event", G_CALLBACK(OnLinkCrossing), link);
  }

  PageControl1 = Put(fixed, gtk_notebook_new(), kPageControl1);
  gtk_notebook_set_show_border(GTK_NOTEBOOK(PageControl1), FALSE);
  const char* const tab_captions[] = {"Options", "Exit Conditions", "Readme", "Pages & Music"};
  // The saver's sign-ins: with the Force Offline box as it is now, so that
  // the user need not save it first.
  content_page_.AddWebButton("Sign in…", 3, [this](const std::optional<std::string>& selected) {
    sign_ins_.SignIn(selected.value_or("about:blank"), Checked(WebOfflineCheck));
  });
  content_page_.AddWebButton("Forget sign-ins", 4, [this](const std::optional<std::string>&) {
    sign_ins_.AskToForget();
  });
  pages_ = {BuildOptionsPage(), BuildExitConditionsPage(), BuildReadmePage(), content_page_.Sheet()};
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    GtkWidget* tab = MakeLabel();
    gtk_label_set_text(GTK_LABEL(tab), tab_captions[page]);
    gtk_label_set_xalign(GTK_LABEL(tab), 0.5);
    gtk_widget_set_size_request(tab, kTabLabelWidths[page], -1);
    gtk_notebook_append_page(GTK_NOTEBOOK(PageControl1), pages_[page], tab);
  }

  _BtnOK = Put(fixed, gtk_button_new_with_mnemonic(MnemonicCaption("&OK").c_str()), kBtnOK);
  Button1 = Put(fixed, gtk_button_new_with_mnemonic(MnemonicCaption("&Cancel").c_str()), kButton1);
  for (GtkWidget* button : {_BtnOK, Button1}) AddClass(button, kPushButtonClass);
  gtk_widget_set_can_default(_BtnOK, TRUE);
  gtk_window_set_default(window, _BtnOK);
  g_signal_connect(_BtnOK, "clicked", G_CALLBACK(_BtnOKClick), this);
  g_signal_connect(Button1, "clicked", G_CALLBACK(Button1Click), this);

  SetFocusChain(fixed, {PageControl1, _BtnOK, Button1});
  // Hidden widgets have no size to measure.
  gtk_widget_show_all(fixed);
  FitCaptions();
}

void TDistributeConfigForm::FitCaptions() {
  FitCaption(CaptionLabel, CaptionLabel, kCaptionMaxWidth);
  FitLabel(CaptionLabel, kCaptionMaxWidth);
  FitCaption(_Textquorvel, _Textquorvel, kTextquorvelMaxWidth);
  FitLabel(_Textquorvel, kTextquorvelMaxWidth);
  FitCaption(_TextWebsite.label, _TextWebsite.label, kTextWebsiteMaxWidth);
  FitLabel(_TextWebsite.label, kTextWebsiteMaxWidth);
  FitCaption(Label21, Label21, kLabel21MaxWidth);
  FitLabel(Label21, kLabel21MaxWidth);
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    GtkWidget* tab = gtk_notebook_get_tab_label(GTK_NOTEBOOK(PageControl1), pages_[page]);
    FitCaption(tab, tab, kTabLabelWidths[page]);
  }
  const std::pair<GtkWidget*, Place> controls[] = {
      {WebOfflineCheck, kWebOfflineCheck},
      {WebHideScrollBarCheck, kWebHideScrollBarCheck},
      {WebFlatBorderCheck, kWebFlatBorderCheck},
      {WebStopPopupCheck, kWebStopPopupCheck},
      {WebNormalizeRadio, kWebNormalizeRadio},
      {WebShuffleRadio, kWebShuffleRadio},
      {WebStatusCheck, kWebStatusCheck},
      {PlayMusicCheck, kPlayMusicCheck},
      {MouseMoveCheck, kMouseMoveCheck},
      {MousePressCheck, kMousePressCheck},
      {KeyboardCheck, kKeyboardCheck},
      {ShowCursorCheck, kShowCursorCheck},
      {EscKeyCheck, kEscKeyCheck},
  };
  for (const auto& [control, place] : controls) FitCaption(control, gtk_bin_get_child(GTK_BIN(control)), place.width);
}

GtkWidget* TDistributeConfigForm::BuildOptionsPage() {
  GtkWidget* sheet = MakeSheet();
  Put(sheet, MakeFrame("Page Actions"), kFlatGroupBox16);
  Put(sheet, MakeFrame("Display Sequence"), kFlatGroupBox17);
  WebOfflineCheck = Put(sheet, MakeCheck("Force Offline"), kWebOfflineCheck);
  WebHideScrollBarCheck = Put(sheet, MakeCheck("Hide Scrollbar"), kWebHideScrollBarCheck);
  WebFlatBorderCheck = Put(sheet, MakeCheck("Flat Border"), kWebFlatBorderCheck);
  WebStopPopupCheck = Put(sheet, MakeCheck("Stop Popup Window"), kWebStopPopupCheck);
  WebNormalizeRadio = Put(sheet, gtk_radio_button_new_with_mnemonic(nullptr, "Normalize"), kWebNormalizeRadio);
  WebShuffleRadio =
      Put(sheet, gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(WebNormalizeRadio), "Shuffle"),
          kWebShuffleRadio);
  WebStatusCheck = Put(sheet, MakeCheck("Show Explorer Status Bar"), kWebStatusCheck);
  PlayMusicCheck = Put(sheet, MakeCheck("Play background music"), kPlayMusicCheck);
  Label21 = MakeLabel();
  gtk_label_set_text(GTK_LABEL(Label21), "Page Display Interval (secs):");
  Put(sheet, Label21, kLabel21);

  // The spin box: GTK's entry and arrows of the flat spin box's own, stacked
  // at its right end, inside one grey border.
  GtkWidget* spin_frame = Put(sheet, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0), kWebIntervalSpin);
  AddClass(spin_frame, kFlatSpinClass);
  GtkAdjustment* range = gtk_adjustment_new(10, kWebIntervalMin, kWebIntervalMax, 1, 10, 0);
  WebIntervalSpin = gtk_spin_button_new(range, 1, 0);
  gtk_entry_set_width_chars(GTK_ENTRY(WebIntervalSpin), 1);
  gtk_entry_set_activates_default(GTK_ENTRY(WebIntervalSpin), TRUE);
  gtk_widget_set_hexpand(WebIntervalSpin, TRUE);
  g_signal_connect(WebIntervalSpin, "input", G_CALLBACK(OnSpinInput), this);
  gtk_box_pack_start(GTK_BOX(spin_frame), WebIntervalSpin, TRUE, TRUE, 0);
  spin_arrows_ = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(spin_arrows_), FALSE);
  gtk_widget_set_size_request(spin_arrows_, kSpinArrowsWidth, -1);
  g_signal_connect(spin_arrows_, "draw", G_CALLBACK(+[](GtkWidget* arrows, cairo_t* cr, gpointer) -> gboolean {
                     PaintSpinArrows(cr, gtk_widget_get_allocated_width(arrows),
                                     gtk_widget_get_allocated_height(arrows), gtk_widget_is_sensitive(arrows));
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(spin_arrows_, "button-press-event", G_CALLBACK(OnSpinArrowsPress), this);
  gtk_box_pack_start(GTK_BOX(spin_frame), spin_arrows_, FALSE, FALSE, 0);

  SetFocusChain(sheet, {WebNormalizeRadio, WebShuffleRadio, WebOfflineCheck, WebHideScrollBarCheck, WebFlatBorderCheck,
                        WebStopPopupCheck, spin_frame, WebStatusCheck, PlayMusicCheck});
  return sheet;
}

GtkWidget* TDistributeConfigForm::BuildExitConditionsPage() {
  GtkWidget* sheet = MakeSheet();
  Put(sheet, MakeFrame("Saver Exit Conditions"), kFlatGroupBox6);
  MouseMoveCheck = Put(sheet, MakeCheck("Mouse Move Event"), kMouseMoveCheck);
  MousePressCheck = Put(sheet, MakeCheck("Mouse Button Press"), kMousePressCheck);
  KeyboardCheck = Put(sheet, MakeCheck("Keyboard Button Press"), kKeyboardCheck);
  ShowCursorCheck = Put(sheet, MakeCheck("Show mouse cursor && Ignore mouse events"), kShowCursorCheck);
  EscKeyCheck = Put(sheet, MakeCheck("Exit only when press ESC key "), kEscKeyCheck);
  for (GtkWidget* box : {MouseMoveCheck, MousePressCheck, KeyboardCheck, ShowCursorCheck, EscKeyCheck}) {
    g_signal_connect(box, "toggled", G_CALLBACK(ShowCursorCheckClick), this);
  }
  SetFocusChain(sheet, {MouseMoveCheck, MousePressCheck, KeyboardCheck, ShowCursorCheck, EscKeyCheck});
  return sheet;
}

GtkWidget* TDistributeConfigForm::BuildReadmePage() {
  // A scrolled window that never shows its bars holds the memo at the
  // sheet's size however long the text; the keys still scroll it.
  GtkWidget* sheet = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(sheet), GTK_POLICY_NEVER, GTK_POLICY_EXTERNAL);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(sheet), GTK_SHADOW_NONE);
  gtk_widget_set_size_request(sheet, kSheetWidth, kSheetHeight);
  Memo1 = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(Memo1), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(Memo1), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(Memo1), FALSE);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(Memo1), 2);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(Memo1), 2);
  AddClass(Memo1, kReadmeClass);
  gtk_container_add(GTK_CONTAINER(sheet), Memo1);
  return sheet;
}

void TDistributeConfigForm::FormShow() {
  const ConfigView& view = model_.View();
  gtk_notebook_set_current_page(GTK_NOTEBOOK(PageControl1), kOptionsPage);
  ShowLinkLabel(AuthorLabel, view.author);
  ShowLinkLabel(WebsiteLabel, view.website);
  gtk_window_set_title(window_.get(), view.window_title.c_str());
  gtk_label_set_text(GTK_LABEL(title_label), view.title.c_str());
  FitLabel(title_label, kTitleMaxWidth, kTitleInkOverhang);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(Memo1)), view.readme.data(),
                           static_cast<int>(view.readme.size()));
  SetControls(view.controls);
  gtk_widget_set_no_show_all(PlayMusicCheck, TRUE);
  gtk_widget_set_visible(PlayMusicCheck, view.play_music_visible);
  ShowCursorCheckClick(nullptr, this);

  const bool maker = view.maker_texts_visible;
  for (GtkWidget* label : {CaptionLabel, _Textquorvel, _TextWebsite.label}) {
    GtkWidget* box = gtk_widget_get_parent(label);
    gtk_widget_set_no_show_all(box, TRUE);
    gtk_widget_set_visible(box, maker);
  }
  const bool visible[] = {view.option_tabs_visible, view.option_tabs_visible, view.readme_tab_visible,
                          view.option_tabs_visible};
  for (std::size_t page = 0; page < pages_.size(); ++page) {
    gtk_widget_set_no_show_all(pages_[page], TRUE);
    gtk_widget_set_visible(pages_[page], visible[page]);
  }
  gtk_notebook_set_current_page(GTK_NOTEBOOK(PageControl1), view.active_page);
  // The keyboard starts on the first control of the window's order.
  gtk_widget_grab_focus(PageControl1);

  hints_.Set(_TextWebsite.box, _TextWebsite.hint);
}

void TDistributeConfigForm::ShowLinkLabel(LinkLabel& label, const ConfigLabel& view) {
  gtk_label_set_text(GTK_LABEL(label.label), view.text.c_str());
  label.hint = view.hint;
  label.link = view.link;
  GtkStyleContext* style = gtk_widget_get_style_context(label.label);
  if (view.link) {
    gtk_style_context_add_class(style, kLinkClass);
    // The link font is a pixel taller than the row; its line is not.
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_line_height_new_absolute(kLinkLineHeight * PANGO_SCALE));
    gtk_label_set_attributes(GTK_LABEL(label.label), attributes);
    pango_attr_list_unref(attributes);
  } else {
    gtk_style_context_remove_class(style, kLinkClass);
    gtk_label_set_attributes(GTK_LABEL(label.label), nullptr);
  }
  GtkWidget* fixed = gtk_widget_get_parent(label.box);
  int left = 0;
  gtk_container_child_get(GTK_CONTAINER(fixed), label.box, "x", &left, nullptr);
  gtk_fixed_move(GTK_FIXED(fixed), label.box, left, view.top);
  hints_.Set(label.box, view.link ? LabelText(view.hint) : std::string());
}

const TDistributeConfigForm::BoxWidget TDistributeConfigForm::kBoxWidgets[] = {
    {&ConfigControls::WebShuffleRadio, &TDistributeConfigForm::WebShuffleRadio},
    {&ConfigControls::WebOfflineCheck, &TDistributeConfigForm::WebOfflineCheck},
    {&ConfigControls::WebHideScrollBarCheck, &TDistributeConfigForm::WebHideScrollBarCheck},
    {&ConfigControls::WebFlatBorderCheck, &TDistributeConfigForm::WebFlatBorderCheck},
    {&ConfigControls::WebStopPopupCheck, &TDistributeConfigForm::WebStopPopupCheck},
    {&ConfigControls::WebStatusCheck, &TDistributeConfigForm::WebStatusCheck},
    {&ConfigControls::PlayMusicCheck, &TDistributeConfigForm::PlayMusicCheck},
    {&ConfigControls::MouseMoveCheck, &TDistributeConfigForm::MouseMoveCheck},
    {&ConfigControls::MousePressCheck, &TDistributeConfigForm::MousePressCheck},
    {&ConfigControls::KeyboardCheck, &TDistributeConfigForm::KeyboardCheck},
    {&ConfigControls::ShowCursorCheck, &TDistributeConfigForm::ShowCursorCheck},
    {&ConfigControls::EscKeyCheck, &TDistributeConfigForm::EscKeyCheck},
};

ConfigControls TDistributeConfigForm::Controls() const {
  ConfigControls controls;
  for (const BoxWidget& pair : kBoxWidgets) controls.*pair.box = Checked(this->*pair.widget);
  controls.WebIntervalSpin = WebIntervalOfText(gtk_entry_get_text(GTK_ENTRY(WebIntervalSpin)));
  return controls;
}

void TDistributeConfigForm::SetControls(const ConfigControls& controls) {
  for (const BoxWidget& pair : kBoxWidgets) SetChecked(this->*pair.widget, controls.*pair.box);
  SetChecked(WebNormalizeRadio, !controls.WebShuffleRadio);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(WebIntervalSpin), controls.WebIntervalSpin);
}

void TDistributeConfigForm::_BtnOKClick(GtkButton*, TDistributeConfigForm* form) {
  try {
    const std::optional<std::string> failure = form->model_.Accept(form->Controls(), form->content_.Edit());
    if (!failure) {
      gtk_window_close(form->window_.get());
      return;
    }
    // The dialog stays as it is, so the user can try again or cancel. Once
    // the box is answered nothing more happens here: the window may have
    // been closed meanwhile.
    ShowMessageBox(SaveFailureText(form->model_.Location().SaveFile, *failure), kConfigWindowText,
                   MessageIcon::kError);
  } catch (const std::exception& error) {
    g_printerr("websaver: the settings were not saved: %s\n", error.what());
  }
}

void TDistributeConfigForm::Button1Click(GtkButton*, TDistributeConfigForm* form) {
  gtk_window_close(form->window_.get());
}

void TDistributeConfigForm::ShowCursorCheckClick(GtkToggleButton*, TDistributeConfigForm* form) {
  const bool enabled = InputBoxesEnabled(form->Controls());
  for (GtkWidget* box : {form->MouseMoveCheck, form->MousePressCheck, form->KeyboardCheck}) {
    gtk_widget_set_sensitive(box, enabled);
  }
}

gboolean TDistributeConfigForm::_TextWebsiteClick(GtkWidget* box, GdkEventButton* event, LinkLabel* label) {
  if (event->button != GDK_BUTTON_PRIMARY || !label->link) return FALSE;
  // A click is a release over the label that was pressed.
  if (event->x < 0 || event->y < 0 || event->x >= gtk_widget_get_allocated_width(box) ||
      event->y >= gtk_widget_get_allocated_height(box)) {
    return FALSE;
  }
  label->form->hints_.Hide();
  if (std::optional<std::string> target = LinkToOpen(label->hint)) OpenLink(*target);
  return TRUE;
}

gboolean TDistributeConfigForm::OnLinkCrossing(GtkWidget* box, GdkEventCrossing* event, LinkLabel* label) {
  if (!label->link) return FALSE;
  SetPointer(box, event->type == GDK_ENTER_NOTIFY ? "pointer" : nullptr);
  return FALSE;
}

gboolean TDistributeConfigForm::Image1MouseDown(GtkWidget*, GdkEventButton* event, TDistributeConfigForm* form) {
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  form->drag_.MouseDown(static_cast<std::int32_t>(event->x), static_cast<std::int32_t>(event->y));
  return TRUE;
}

gboolean TDistributeConfigForm::Image1MouseMove(GtkWidget*, GdkEventMotion* event, TDistributeConfigForm* form) {
  // The window's position when the pointer was there, from the event itself:
  // a position asked of the window may already be that of a later move.
  const auto x = static_cast<std::int32_t>(event->x);
  const auto y = static_cast<std::int32_t>(event->y);
  const auto left = static_cast<std::int32_t>(event->x_root) - x;
  const auto top = static_cast<std::int32_t>(event->y_root) - y;
  if (std::optional<WindowDrag::Point> to = form->drag_.MouseMove(left, top, x, y)) {
    gtk_window_move(form->window_.get(), to->x, to->y);
  }
  return TRUE;
}

gboolean TDistributeConfigForm::Image1MouseUp(GtkWidget*, GdkEventButton*, TDistributeConfigForm* form) {
  form->drag_.MouseUp();
  return TRUE;
}

gboolean TDistributeConfigForm::OnKeyPress(GtkWidget*, GdkEventKey* event, TDistributeConfigForm* form) {
  const bool enter =
      event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter || event->keyval == GDK_KEY_ISO_Enter;
  if (!enter || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return FALSE;
  // Enter presses a push button that has the focus, adds what an address box
  // holds, else presses the default button, wherever the focus is.
  GtkWidget* focus = gtk_window_get_focus(form->window_.get());
  if (focus && GTK_IS_BUTTON(focus) && !GTK_IS_TOGGLE_BUTTON(focus)) return FALSE;
  if (form->content_page_.IsAddressBox(focus)) return FALSE;
  gtk_button_clicked(GTK_BUTTON(form->_BtnOK));
  return TRUE;
}

gboolean TDistributeConfigForm::OnSpinArrowsPress(GtkWidget* arrows, GdkEventButton* event,
                                                  TDistributeConfigForm* form) {
  if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
  GtkSpinButton* spin = GTK_SPIN_BUTTON(form->WebIntervalSpin);
  gtk_spin_button_update(spin);
  const bool up = event->y < gtk_widget_get_allocated_height(arrows) / 2;
  gtk_spin_button_spin(spin, up ? GTK_SPIN_STEP_FORWARD : GTK_SPIN_STEP_BACKWARD, 1);
  return TRUE;
}

gint TDistributeConfigForm::OnSpinInput(GtkSpinButton* spin, gdouble* value, TDistributeConfigForm*) {
  *value = WebIntervalOfText(gtk_entry_get_text(GTK_ENTRY(spin)));
  return TRUE;
}

}  // namespace websaver
