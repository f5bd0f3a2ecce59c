// How the settings dialog looks: its style sheet (fonts, colours and the
// flat controls with their grey borders) and the pictures the program paints
// itself, the backdrop and the hatched frame at the top.
#pragma once

#include <gtk/gtk.h>

namespace websaver {

// The name of the dialog's window; the style sheet applies below it only.
inline constexpr char kConfigDialogName[] = "DistributeConfigForm";

// Style classes the style sheet knows, for the widgets that need them.
inline constexpr char kTitleClass[] = "title";               // title_label
inline constexpr char kLinkClass[] = "link";                 // WebsiteLabel, and AuthorLabel as a link
inline constexpr char kPoweredClass[] = "powered";           // _Textquorvel
inline constexpr char kMakerLinkClass[] = "maker-link";      // _TextWebsite
inline constexpr char kPushButtonClass[] = "push";           // OK, Cancel and the content lists' buttons
inline constexpr char kFlatSpinClass[] = "flat-spin";        // the frame of the spin box
inline constexpr char kReadmeClass[] = "readme";             // Memo1
inline constexpr char kHintClass[] = "quick-hint";           // the tooltip window
inline constexpr char kAddressClass[] = "address";           // the content lists' address boxes
inline constexpr char kContentListClass[] = "content-list";  // the frame of a content list
inline constexpr char kSaveNoteClass[] = "save-note";        // the small text under the content lists
inline constexpr char kProblemClass[] = "problem";           // that text while it says why an entry was refused
inline constexpr char kChoiceClass[] = "choice";             // the choice of what the other monitors show

// The height of a line of link text in the framed rows; the 12-pixel font
// is given this line height so that it fits the 13-pixel rows.
inline constexpr int kLinkLineHeight = 13;

// Where a control sits in its container: left, top; width by height (-1:
// its own).
struct Place {
  int x, y, width = -1, height = -1;
};

// Puts `widget` into the GtkFixed `fixed` at `place`; returns `widget`.
GtkWidget* Put(GtkWidget* fixed, GtkWidget* widget, Place place);

// A check box captioned `caption`, where '&' marks the access key as in the
// dialog's other captions.
GtkWidget* MakeCheck(const char* caption);

// Adds the style class `name` to `widget`.
void AddClass(GtkWidget* widget, const char* name);

// Adds the dialog's style sheet to `screen`, once per process.
void InstallConfigDialogStyle(GdkScreen* screen);

// Paints the backdrop (Image1), 442 by 342 pixels, at the origin of `cr`.
void PaintBackdrop(cairo_t* cr);

// Paints Shape1, `width` by `height` pixels, at the origin of `cr`: a black
// one-pixel outline around a white vertical-line hatch, with the backdrop
// showing between the lines. `left` is the shape's left on the window, to
// which the hatch is aligned.
void PaintShape1(cairo_t* cr, int width, int height, int left);

// Paints the spin box's up and down arrows, `width` by `height` pixels.
void PaintSpinArrows(cairo_t* cr, int width, int height, bool sensitive);

}  // namespace websaver
