// TDistributeConfigForm: the settings dialog of the configure modes. A
// borderless window with a 442 by 342 client area, centred on the screen,
// every control at a fixed pixel position on a backdrop the program paints.
// It edits the web-show options, the exit conditions and the Web and Music
// lists, shows the read-me and links the saver author's web address and
// e-mail. OK writes the settings to their save file and closes the window;
// when that write fails, an error box names the file and the reason, and the
// dialog stays open as it was. Cancel, and closing the window any other way,
// write nothing.
//
// What goes where is ConfigDialogModel's; this class builds the GTK widgets
// and binds them to it. The keyboard: Enter presses OK unless a push button
// has the focus or the typing is in an address box (where it adds the
// address), Alt+O and Alt+C press OK and Cancel, Escape does nothing.
#pragma once

#include <gtk/gtk.h>

#include <array>
#include <string>

#include "dialogs/config_dialog_model.h"
#include "dialogs/content_lists_model.h"
#include "platform/toplevel_window.h"
#include "platform/website_data.h"
#include "settings/settings_file.h"
#include "ui/content_lists_page.h"
#include "ui/quick_hints.h"
#include "ui/saver_sign_ins.h"

namespace websaver {

class TDistributeConfigForm {
 public:
  // A dialog on `settings`, the settings loaded at start, and the saver's
  // website data `website_data`, which must outlive it; OK changes the
  // settings' record and writes it to its location's save file. The dialog
  // is filled (FormShow) before it is first shown.
  TDistributeConfigForm(LoadedSettings& settings, WebsiteData& website_data);
  ~TDistributeConfigForm();
  TDistributeConfigForm(const TDistributeConfigForm&) = delete;
  TDistributeConfigForm& operator=(const TDistributeConfigForm&) = delete;

  GtkWindow* Window() const { return window_.get(); }

 private:
  // A label that may open a link: its event box (for the pointer and the
  // clicks) and the link target.
  struct LinkLabel {
    TDistributeConfigForm* form = nullptr;
    GtkWidget* box = nullptr;
    GtkWidget* label = nullptr;
    std::string hint;
    bool link = false;
  };

  void BuildWindow();
  GtkWidget* BuildOptionsPage();
  GtkWidget* BuildExitConditionsPage();
  GtkWidget* BuildReadmePage();
  void FitCaptions();
  void FormShow();
  void ShowLinkLabel(LinkLabel& label, const ConfigLabel& view);
  ConfigControls Controls() const;
  void SetControls(const ConfigControls& controls);

  // A box's state in ConfigControls and the widget that shows it: the one
  // table Controls and SetControls both go by.
  struct BoxWidget {
    bool ConfigControls::*box;
    GtkWidget* TDistributeConfigForm::*widget;
  };
  static const BoxWidget kBoxWidgets[];

  static void _BtnOKClick(GtkButton* button, TDistributeConfigForm* form);
  static void Button1Click(GtkButton* button, TDistributeConfigForm* form);
  static void ShowCursorCheckClick(GtkToggleButton* sender, TDistributeConfigForm* form);
  static gboolean _TextWebsiteClick(GtkWidget* box, GdkEventButton* event, LinkLabel* label);
  static gboolean OnLinkCrossing(GtkWidget* box, GdkEventCrossing* event, LinkLabel* label);
  static gboolean Image1MouseDown(GtkWidget* image, GdkEventButton* event, TDistributeConfigForm* form);
  static gboolean Image1MouseMove(GtkWidget* image, GdkEventMotion* event, TDistributeConfigForm* form);
  static gboolean Image1MouseUp(GtkWidget* image, GdkEventButton* event, TDistributeConfigForm* form);
  static gboolean OnKeyPress(GtkWidget* window, GdkEventKey* event, TDistributeConfigForm* form);
  static gboolean OnSpinArrowsPress(GtkWidget* arrows, GdkEventButton* event, TDistributeConfigForm* form);
  static gint OnSpinInput(GtkSpinButton* spin, gdouble* value, TDistributeConfigForm* form);

  ToplevelWindow window_;
  ConfigDialogModel model_;
  WindowDrag drag_;

  GtkWidget* Image1 = nullptr;
  GtkWidget* Shape1 = nullptr;
  GtkWidget* title_label = nullptr;
  GtkWidget* CaptionLabel = nullptr;
  GtkWidget* _Textquorvel = nullptr;
  LinkLabel AuthorLabel;
  LinkLabel WebsiteLabel;
  LinkLabel _TextWebsite;
  GtkWidget* PageControl1 = nullptr;
  std::array<GtkWidget*, 4> pages_{};
  GtkWidget* _BtnOK = nullptr;
  GtkWidget* Button1 = nullptr;

  GtkWidget* WebNormalizeRadio = nullptr;
  GtkWidget* WebShuffleRadio = nullptr;
  GtkWidget* WebOfflineCheck = nullptr;
  GtkWidget* WebHideScrollBarCheck = nullptr;
  GtkWidget* WebFlatBorderCheck = nullptr;
  GtkWidget* WebStopPopupCheck = nullptr;
  GtkWidget* WebStatusCheck = nullptr;
  GtkWidget* PlayMusicCheck = nullptr;
  GtkWidget* Label21 = nullptr;
  GtkWidget* WebIntervalSpin = nullptr;
  GtkWidget* spin_arrows_ = nullptr;
  GtkWidget* MouseMoveCheck = nullptr;
  GtkWidget* MousePressCheck = nullptr;
  GtkWidget* KeyboardCheck = nullptr;
  GtkWidget* ShowCursorCheck = nullptr;
  GtkWidget* EscKeyCheck = nullptr;
  GtkWidget* Memo1 = nullptr;

  ContentTabModel content_;
  ContentListsPage content_page_;
  SaverSignIns sign_ins_;

  // Last, so that it goes before the widgets it watches.
  QuickHints hints_;
};

}  // namespace websaver
