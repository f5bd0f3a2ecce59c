/*
 * Builds a window with a button bar and an address entry over an empty box; the browser is made in
 * that box only when Open runs. Open sets the options and loads an address. Close hides the window
 * and drops the browser after disconnecting its view's handlers, so the next Open makes a new one.
 * The button and entry handlers act on the current browser, if any, and the view's address and
 * load signals keep the entry and the Back button up to date.
 */
#include "ui/sign_in_window.h"

#include "core/display_text.h"
#include "platform/c_boundary.h"
#include "show/navigation_address.h"

namespace websaver {
namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 700;

GtkWidget* MakeButton(const char* caption) {
  GtkWidget* button = gtk_button_new_with_mnemonic(caption);
  // Buttons do not take focus when clicked, so the keyboard stays with the page or the address
  // entry.
  gtk_widget_set_focus_on_click(button, FALSE);
  return button;
}

}  // namespace

SignInWindow::SignInWindow(const WebsiteData& data, const std::string& saver_name) : data_(data) {
  GtkWindow* window = window_.get();
  gtk_window_set_title(window, ("Sign in - " + DisplayText(saver_name)).c_str());
  gtk_window_set_default_size(window, kWidth, kHeight);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);

  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(bar), 4);
  back_ = MakeButton("_Back");
  GtkWidget* reload = MakeButton("_Reload");
  GtkWidget* close = MakeButton("_Close");
  address_ = gtk_entry_new();
  gtk_entry_set_input_purpose(GTK_ENTRY(address_), GTK_INPUT_PURPOSE_URL);
  gtk_box_pack_start(GTK_BOX(bar), back_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar), reload, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar), address_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(bar), close, FALSE, FALSE, 0);

  page_box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(layout), bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(layout), page_box_, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), layout);
  // Only the layout is shown; the window waits for Open to present it.
  gtk_widget_show_all(layout);

  g_signal_connect(address_, "activate", G_CALLBACK(OnAddressEntered), this);
  g_signal_connect(back_, "clicked", G_CALLBACK(OnBack), this);
  g_signal_connect(reload, "clicked", G_CALLBACK(OnReload), this);
  g_signal_connect(close, "clicked", G_CALLBACK(OnClose), this);
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteEvent), this);
}

SignInWindow::~SignInWindow() { Close(); }

void SignInWindow::Open(const std::string& address, bool offline) {
  offline_ = offline;
  // A browser lives from the first Open after a Close until the next Close; its view's signals are
  // connected once for each browser.
  if (!browser_) {
    browser_ = std::make_unique<WebKitBrowser>(GTK_BOX(page_box_), static_cast<BrowserEvents&>(*this), data_, false);
    WebKitWebView* view = browser_->View();
    g_signal_connect(view, "notify::uri", G_CALLBACK(OnAddressChanged), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  }
  // Everything else as a new browser has it: images, scripts, sound.
  BrowserOptions options;
  options.Offline = offline;
  browser_->SetOptions(options);
  browser_->Navigate(address);
  gtk_entry_set_text(GTK_ENTRY(address_), address.c_str());
  // Set from the history as it stands now; OnLoadChanged updates it as the load goes on.
  gtk_widget_set_sensitive(back_, webkit_web_view_can_go_back(browser_->View()));
  gtk_window_present(window_.get());
}

void SignInWindow::Close() {
  gtk_widget_hide(GTK_WIDGET(window_.get()));
  if (!browser_) return;
  // The view's handlers go before the browser, so none of them can run with this object as its
  // data while the view is torn down.
  g_signal_handlers_disconnect_by_data(browser_->View(), this);
  browser_.reset();
}

void SignInWindow::OnAddressEntered(GtkEntry* entry, SignInWindow* self) {
  AtCBoundary("the sign-in window", [&] {
    const std::string typed = gtk_entry_get_text(entry);
    // An empty entry loads nothing; any other text becomes a full address first, as the Web list
    // entries do.
    if (typed.empty()) return;
    self->Open(NavigationAddress(typed), self->offline_);
    // Focus leaves the entry because OnAddressChanged fills the entry only while the entry is not
    // focused.
    if (self->browser_) gtk_widget_grab_focus(GTK_WIDGET(self->browser_->View()));
  });
}

void SignInWindow::OnBack(GtkButton*, SignInWindow* self) {
  AtCBoundary("the sign-in window", [&] {
    if (self->browser_) webkit_web_view_go_back(self->browser_->View());
  });
}

void SignInWindow::OnReload(GtkButton*, SignInWindow* self) {
  AtCBoundary("the sign-in window", [&] {
    if (self->browser_) webkit_web_view_reload(self->browser_->View());
  });
}

void SignInWindow::OnClose(GtkButton*, SignInWindow* self) {
  AtCBoundary("the sign-in window", [&] { self->Close(); });
}

gboolean SignInWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, SignInWindow* self) {
  AtCBoundary("the sign-in window", [&] { self->Close(); });
  // TRUE keeps GTK from destroying the window, which is only hidden and can be opened again.
  return TRUE;
}

// The page's address, but while the user is typing one.
void SignInWindow::OnAddressChanged(WebKitWebView* view, GParamSpec*, SignInWindow* self) {
  AtCBoundary("the sign-in window", [&] {
    const char* uri = webkit_web_view_get_uri(view);
    if (uri && *uri && !gtk_widget_has_focus(self->address_)) gtk_entry_set_text(GTK_ENTRY(self->address_), uri);
  });
}

void SignInWindow::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent, SignInWindow* self) {
  AtCBoundary("the sign-in window", [&] { gtk_widget_set_sensitive(self->back_, webkit_web_view_can_go_back(view)); });
}

}  // namespace websaver
