/*
 * Gives the configuration dialog its classic look in two ways: a CSS style sheet that applies to
 * widgets inside the one named DistributeConfigForm and to the quick-hint class, and cairo
 * painters for what CSS does not draw. InstallConfigDialogStyle puts the sheet on a screen once
 * per process; Put, MakeCheck and AddClass place widgets at fixed pixel positions and tag them
 * with the sheet's classes. PaintBackdrop, PaintShape1 and PaintSpinArrows draw whole-pixel
 * rectangles with antialiasing off, in colours that repeat the sheet's face and border greys so
 * that painted and styled parts meet without a visible change.
 */
#include "ui/config_dialog_look.h"

#include "dialogs/config_dialog_model.h"

namespace websaver {
namespace {

// Components are in cairo's 0 to 1 range, not 0 to 255.
struct Colour {
  double red, green, blue;
};

// Divides by 255.0 so the result keeps its fraction: 212 gives about 0.831, where integer division
// would give 0.
constexpr Colour Rgb(int red, int green, int blue) { return {red / 255.0, green / 255.0, blue / 255.0}; }

// The button face of the classic desktop, which the backdrop's face matches
// so that the opaque "- Powered by" label sits on it without a seam.
constexpr Colour kFace = Rgb(212, 208, 200);
constexpr Colour kBand = Rgb(96, 96, 96);
constexpr Colour kStrip = Rgb(128, 128, 128);
constexpr Colour kStripShadow = Rgb(88, 88, 88);
constexpr Colour kEdge = Rgb(64, 64, 64);
// The same grey as @flat_border in the style sheet, so the painted groove and spin-box divider
// match the CSS borders.
constexpr Colour kFlatBorder = Rgb(143, 143, 143);
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kBlack = Rgb(0, 0, 0);
constexpr Colour kDisabled = Rgb(160, 160, 160);

// The backdrop's size in pixels; PaintBackdrop fills exactly this area and draws its right and
// bottom edges at kWidth - 1 and kHeight - 1.
constexpr int kWidth = 442;
constexpr int kHeight = 342;
// Windows' vertical hatch brush repeats every 8 pixels from the window's
// origin.
constexpr int kHatchStep = 8;

void SetColour(cairo_t* cr, Colour colour) { cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue); }

// Each fill consumes its path, so every call starts from an empty path with its own colour.
void FillRect(cairo_t* cr, Colour colour, double x, double y, double width, double height) {
  SetColour(cr, colour);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
}

// Fonts: the dialog's are those of Windows, which Linux does not have. They
// are asked for by name, so that fontconfig takes them when they are
// installed; Arial, which fontconfig maps to a font of the same widths, keeps
// the fixed-size texts within their boxes when they are not.
constexpr char kStyleSheet[] = R"css(
@define-color face rgb(212, 208, 200);
@define-color flat_border rgb(143, 143, 143);

#DistributeConfigForm {
  background-color: @face;
  color: black;
  font-family: "MS Sans Serif", Arial, sans-serif;
  font-size: 11px;
  font-weight: normal;
  font-style: normal;
}
#DistributeConfigForm label {
  color: black;
  text-shadow: none;
}
#DistributeConfigForm label.title {
  font-family: "Comic Sans MS", cursive;
  font-size: 19px;
}
#DistributeConfigForm label.link {
  font-size: 12px;
  color: rgb(55, 55, 255);
  text-decoration-line: underline;
}
#DistributeConfigForm label.powered {
  color: rgb(128, 128, 128);
  background-color: @face;
}
#DistributeConfigForm label.maker-link {
  color: rgb(128, 128, 128);
  font-size: 12px;
  text-decoration-line: underline;
}
#DistributeConfigForm label:disabled,
#DistributeConfigForm checkbutton:disabled label,
#DistributeConfigForm radiobutton:disabled label {
  color: rgb(128, 128, 128);
}

/* The push buttons and the button of the drop-down list: no size, shading
   or animation of the theme's, and a dotted outline around the focus. */
#DistributeConfigForm button.push,
#DistributeConfigForm combobox.choice button {
  min-height: 0;
  min-width: 0;
  margin: 0;
  border-radius: 0;
  background-image: none;
  color: black;
  text-shadow: none;
  -gtk-icon-shadow: none;
  outline-color: black;
  outline-style: dotted;
  outline-width: 1px;
  transition: none;
}
#DistributeConfigForm button.push {
  padding: 0;
  border-style: solid;
  border-width: 1px;
  border-color: white rgb(64, 64, 64) rgb(64, 64, 64) white;
  box-shadow: inset -1px -1px rgb(128, 128, 128);
  background-color: @face;
  outline-offset: -4px;
}
#DistributeConfigForm button.push.default {
  border-color: black;
  box-shadow: inset 1px 1px white, inset -1px -1px rgb(64, 64, 64), inset -2px -2px rgb(128, 128, 128);
}
#DistributeConfigForm button.push:active {
  border-color: black;
  box-shadow: inset 1px 1px rgb(128, 128, 128), inset -1px -1px rgb(128, 128, 128);
}
#DistributeConfigForm button.push label {
  color: black;
  padding: 0;
}

#DistributeConfigForm notebook {
  padding: 0;
  border: none;
  background-color: transparent;
}
#DistributeConfigForm notebook > header {
  padding: 0 2px;
  margin: 0;
  border: none;
  background-color: transparent;
  background-image: none;
  /* The top edge of the page, which the current tab covers. */
  box-shadow: inset 0 -1px @flat_border;
}
#DistributeConfigForm notebook > header > tabs {
  margin: 0;
}
#DistributeConfigForm notebook > header tab {
  min-height: 0;
  min-width: 0;
  padding: 2px 6px 3px 6px;
  margin: 2px 0 1px 0;
  border-style: solid;
  border-width: 1px 1px 0 1px;
  border-color: @flat_border;
  border-radius: 0;
  background-color: @face;
  background-image: none;
  box-shadow: none;
  outline-color: black;
  outline-style: dotted;
  outline-width: 1px;
  outline-offset: -2px;
  transition: none;
}
#DistributeConfigForm notebook > header tab:checked {
  margin-top: 0;
  margin-bottom: 0;
  padding-bottom: 6px;
  background-color: @face;
}
#DistributeConfigForm notebook > header tab label {
  color: black;
  padding: 0;
  margin: 0;
}
#DistributeConfigForm notebook > stack {
  border: 1px solid @flat_border;
  border-top-style: none;
  padding: 2px 3px 3px 3px;
  background-color: @face;
  background-image: none;
}

#DistributeConfigForm checkbutton,
#DistributeConfigForm radiobutton {
  padding: 0;
  margin: 0;
  min-height: 0;
  outline-color: black;
  outline-style: dotted;
  outline-width: 1px;
  outline-offset: 0;
}
#DistributeConfigForm checkbutton label,
#DistributeConfigForm radiobutton label {
  margin: 0;
  padding: 0;
}
#DistributeConfigForm check,
#DistributeConfigForm radio {
  min-width: 11px;
  min-height: 11px;
  margin: 0 5px 0 1px;
  padding: 0;
  border: 1px solid @flat_border;
  border-radius: 0;
  background-image: none;
  background-color: white;
  box-shadow: none;
  color: black;
  -gtk-icon-source: none;
  -gtk-icon-shadow: none;
  transition: none;
}
#DistributeConfigForm radio {
  border-radius: 50%;
}
#DistributeConfigForm check:checked {
  -gtk-icon-source: -gtk-recolor(url("resource:///org/gtk/libgtk/theme/Adwaita/assets/check-symbolic.symbolic.png"));
}
#DistributeConfigForm radio:checked {
  -gtk-icon-source: -gtk-recolor(url("resource:///org/gtk/libgtk/theme/Adwaita/assets/bullet-symbolic.symbolic.png"));
}
#DistributeConfigForm check:disabled,
#DistributeConfigForm radio:disabled {
  background-color: @face;
  color: rgb(128, 128, 128);
}

#DistributeConfigForm frame > border {
  border: 1px solid @flat_border;
  border-radius: 0;
  box-shadow: none;
}
#DistributeConfigForm frame > label {
  color: black;
  padding: 0 2px;
  margin: 0 0 0 5px;
}

#DistributeConfigForm .flat-spin {
  border: 1px solid @flat_border;
  background-color: @face;
}
#DistributeConfigForm spinbutton,
#DistributeConfigForm spinbutton entry {
  min-height: 0;
  min-width: 0;
  padding: 0 2px;
  margin: 0;
  border: none;
  border-radius: 0;
  box-shadow: none;
  background-color: @face;
  background-image: none;
  color: black;
  caret-color: black;
}
#DistributeConfigForm spinbutton:focus,
#DistributeConfigForm spinbutton:focus entry {
  background-color: white;
}
#DistributeConfigForm spinbutton selection {
  background-color: rgb(10, 36, 106);
  color: white;
}
/* The spin box draws arrows of its own, stacked as the flat spin box has
   them; GTK's buttons, side by side, would not fit its 53 pixels. */
#DistributeConfigForm spinbutton button {
  min-height: 0;
  min-width: 0;
  padding: 0;
  margin: 0 -16px 0 0;
  border: none;
  background: none;
  box-shadow: none;
  color: transparent;
  -gtk-icon-shadow: none;
}

#DistributeConfigForm textview.readme,
#DistributeConfigForm textview.readme text {
  background-color: @face;
  color: black;
}

#DistributeConfigForm entry.address {
  min-height: 0;
  padding: 0 3px;
  margin: 0;
  border: 1px solid @flat_border;
  border-radius: 0;
  box-shadow: none;
  background-color: white;
  background-image: none;
  color: black;
  caret-color: black;
}
#DistributeConfigForm entry.address selection {
  background-color: rgb(10, 36, 106);
  color: white;
}
#DistributeConfigForm scrolledwindow.content-list {
  border: 1px solid @flat_border;
  background-color: white;
}
#DistributeConfigForm scrolledwindow.content-list treeview {
  background-color: white;
  color: black;
}
#DistributeConfigForm scrolledwindow.content-list treeview:selected {
  background-color: rgb(10, 36, 106);
  color: white;
}
#DistributeConfigForm label.save-note {
  font-size: 10px;
  color: rgb(80, 80, 80);
}
#DistributeConfigForm label.save-note.problem {
  color: rgb(170, 0, 0);
}
/* A drop-down list in the flat style: a white box with the grey border and
   a small arrow, no taller than a line of the lists beside it. */
#DistributeConfigForm combobox.choice button {
  padding: 0 2px 0 3px;
  border: 1px solid @flat_border;
  box-shadow: none;
  background-color: white;
  outline-offset: -3px;
}
#DistributeConfigForm combobox.choice button:disabled {
  background-color: @face;
  color: rgb(128, 128, 128);
}
#DistributeConfigForm combobox.choice arrow {
  min-width: 12px;
  min-height: 12px;
  color: black;
}

.quick-hint {
  background-color: rgb(255, 255, 225);
  color: black;
  border: 1px solid black;
  padding: 1px 3px;
  font-family: "MS Sans Serif", Arial, sans-serif;
  font-size: 11px;
}
.quick-hint label {
  color: black;
  text-shadow: none;
}
)css";

}  // namespace

// The GtkFixed puts the widget's top-left corner at x, y, and the size request fixes its size; the
// widget is returned so a call can be nested in its creation.
GtkWidget* Put(GtkWidget* fixed, GtkWidget* widget, Place place) {
  gtk_widget_set_size_request(widget, place.width, place.height);
  gtk_fixed_put(GTK_FIXED(fixed), widget, place.x, place.y);
  return widget;
}

GtkWidget* MakeCheck(const char* caption) {
  GtkWidget* check = gtk_check_button_new_with_mnemonic(MnemonicCaption(caption).c_str());
  // The caption label is centred vertically, so a check button given a taller size request by Put
  // keeps its text level with the box.
  gtk_widget_set_valign(gtk_bin_get_child(GTK_BIN(check)), GTK_ALIGN_CENTER);
  return check;
}

// Selectors such as label.title or button.push in the style sheet match a widget only after this.
void AddClass(GtkWidget* widget, const char* name) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

// The static flag lets only the first call with a non-null screen install the sheet; later calls,
// even for another screen, do nothing, while a null screen leaves the flag unset for a later call.
void InstallConfigDialogStyle(GdkScreen* screen) {
  static bool installed = false;
  if (installed || !screen) return;
  installed = true;
  GtkCssProvider* style = gtk_css_provider_new();
  // Length -1 reads the sheet up to its terminating nul.
  gtk_css_provider_load_from_data(style, kStyleSheet, -1, nullptr);
  // Application priority puts the sheet above the theme's rules; the unref that follows drops only
  // this function's own reference, since the screen keeps one of its own.
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(style), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(style);
}

// Fills are painted in order, each over the last, so the edges and lines drawn later overwrite the
// face and band beneath them.
void PaintBackdrop(cairo_t* cr) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  FillRect(cr, kFace, 0, 0, kWidth, kHeight);

  // The band down the left edge, with a light line where it meets the face.
  FillRect(cr, kBand, 0, 0, 12, kHeight);
  FillRect(cr, kWhite, 12, 0, 1, kHeight);

  // The title strip, with the box glyph at its left end.
  FillRect(cr, kStrip, 20, 6, 416, 16);
  // Row 21 is the strip's own last row (6 + 16 - 1), darkened as its lower shadow.
  FillRect(cr, kStripShadow, 20, 21, 416, 1);
  // Nested squares make the glyph: white 12 pixels wide, strip grey 10, white 6, then a dark
  // 4-pixel core at 28,12.
  FillRect(cr, kWhite, 24, 8, 12, 12);
  FillRect(cr, kStrip, 25, 9, 10, 10);
  FillRect(cr, kWhite, 27, 11, 6, 6);
  FillRect(cr, kStripShadow, 28, 12, 4, 4);

  // A groove between the tabs and the buttons.
  FillRect(cr, kFlatBorder, 29, 299, 397, 1);
  // Grey above white at rows 299 and 300 reads as a sunken line from x 29 to 425.
  FillRect(cr, kWhite, 29, 300, 397, 1);

  // The window's edge, raised.
  FillRect(cr, kWhite, 13, 0, kWidth - 13, 1);
  FillRect(cr, kEdge, 0, kHeight - 1, kWidth, 1);
  FillRect(cr, kEdge, kWidth - 1, 0, 1, kHeight);
  cairo_restore(cr);
}

// Returns without drawing for boxes narrower or lower than 2 pixels. Inside the one-pixel border
// it draws a white column at each x where left + x is a multiple of kHatchStep, left being the
// box's own x in the window so lines in separate boxes fall on one grid: with left 3 and width 20,
// columns 5 and 13 are drawn.
void PaintShape1(cairo_t* cr, int width, int height, int left) {
  if (width < 2 || height < 2) return;
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  SetColour(cr, kWhite);
  for (int x = 1; x < width - 1; ++x) {
    if ((left + x) % kHatchStep == 0) cairo_rectangle(cr, x, 1, 1, height - 2);
  }
  // All the columns are collected in one path and filled together.
  cairo_fill(cr);
  SetColour(cr, kBlack);
  cairo_set_line_width(cr, 1);
  // The half-pixel offset centres the one-pixel stroke on the outermost pixel rows and columns, so
  // it covers exactly them and nothing outside.
  cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Fills the face, a border line down the left side and a divider at row height / 2, then two
// triangles, black or grey depending on sensitive.
void PaintSpinArrows(cairo_t* cr, int width, int height, bool sensitive) {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  FillRect(cr, kFace, 0, 0, width, height);
  FillRect(cr, kFlatBorder, 0, 0, 1, height);
  FillRect(cr, kFlatBorder, 0, height / 2, width, 1);
  SetColour(cr, sensitive ? kBlack : kDisabled);
  // Triangles five pixels wide, three high, centred in each half.
  const int middle = (width + 1) / 2;
  const int up_tip = (height / 2 - 3) / 2;
  // With width 16 and height 20: middle is 8, the divider sits at row 10, up_tip is 3 and down_tip
  // is 10 + 1 + 3 + 2 = 16.
  const int down_tip = height / 2 + 1 + (height - height / 2 - 1 - 3) / 2 + 2;
  for (int row = 0; row < 3; ++row) {
    // Row by row from each tip the triangle widens by one pixel each side, 1, 3 then 5 pixels; the
    // up triangle grows downward from rows 3 to 5 and the down triangle grows upward from rows 16
    // to 14.
    cairo_rectangle(cr, middle - row, up_tip + row, 2 * row + 1, 1);
    cairo_rectangle(cr, middle - row, down_tip - row, 2 * row + 1, 1);
  }
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace websaver
