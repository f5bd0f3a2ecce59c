#include "platform/webkit_show_browser.h"

#include <optional>
#include <utility>

#include "platform/webkit_browser.h"

namespace websaver {
namespace {

constexpr char kEmptyPage[] = "about:blank";

// Under a page, black: a view whose process has ended draws nothing, and
// must not let the page out of sight below show through.
gboolean PaintBlack(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  return FALSE;
}

}  // namespace

// One of the pages: its browser, and what it reports, told apart from the
// other page's.
class WebKitShowBrowser::Page : private BrowserEvents {
 public:
  Page(WebKitShowBrowser& owner, GtkBox* box, const WebsiteData& data, bool in_host)
      : owner_(owner), box_(GTK_WIDGET(box)) {
    browser_.emplace(box, static_cast<BrowserEvents&>(*this), data, in_host);
  }

  WebKitBrowser& Browser() { return *browser_; }
  GtkWidget* Box() const { return box_; }

  void Navigate(const std::string& address) {
    if (emptying_) {
      waiting_ = address;
      return;
    }
    holds_page_ = true;
    browser_->Navigate(address);
  }

  // Loads the empty page, whose end is not reported; a Navigate meanwhile
  // waits for it.
  void Empty() {
    if (!holds_page_) return;
    holds_page_ = false;
    emptying_ = true;
    browser_->Navigate(kEmptyPage);
  }

  bool HasFocus() const { return gtk_widget_is_focus(GTK_WIDGET(browser_->View())); }
  void TakeFocus() { gtk_widget_grab_focus(GTK_WIDGET(browser_->View())); }
  std::string Title() const {
    const char* title = webkit_web_view_get_title(browser_->View());
    return title ? title : "";
  }

 private:
  bool NewWindowRequested() override { return owner_.events_.NewWindowRequested(); }
  void PageLoaded() override { ReportEnd(&BrowserEvents::PageLoaded, &BrowserEvents::PreloadedPageLoaded); }
  void PageGivenUp() override { ReportEnd(&BrowserEvents::PageGivenUp, &BrowserEvents::PreloadedPageGivenUp); }
  // A page's end, loaded or given up, as `on_screen` or `out_of_sight` by
  // where the page is; the empty page's, either way, only ends the
  // emptying.
  void ReportEnd(void (BrowserEvents::*on_screen)(), void (BrowserEvents::*out_of_sight)()) {
    if (emptying_) {
      Emptied();
    } else {
      (owner_.events_.*(owner_.IsShown(*this) ? on_screen : out_of_sight))();
    }
  }
  void Emptied() {
    emptying_ = false;
    if (waiting_) Navigate(*std::exchange(waiting_, std::nullopt));
  }
  void DialogRaised(BrowserDialog& dialog) override { owner_.events_.DialogRaised(dialog); }
  void StatusTextChanged(const std::string& text) override {
    if (owner_.IsShown(*this)) owner_.events_.StatusTextChanged(text);
  }

  WebKitShowBrowser& owner_;
  GtkWidget* box_;
  std::optional<WebKitBrowser> browser_;
  // Whether a page other than the empty one was asked for since the last
  // Empty.
  bool holds_page_ = false;
  bool emptying_ = false;
  std::optional<std::string> waiting_;
};

WebKitShowBrowser::WebKitShowBrowser(GtkBox* box, BrowserEvents& events, const WebsiteData& data, bool in_host,
                                     bool preload)
    : events_(events) {
  if (!preload) {
    pages_[0] = std::make_unique<Page>(*this, box, data, in_host);
    return;
  }
  overlay_.reset(GTK_WIDGET(g_object_ref_sink(gtk_overlay_new())));
  gtk_box_pack_start(box, overlay_.get(), TRUE, TRUE, 0);
  gtk_widget_show(overlay_.get());
  // The one out of sight first, below; the one on screen last, above, and
  // with the keyboard, which each page takes when it is made.
  for (std::size_t index : {1, 0}) {
    GtkWidget* page_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    g_signal_connect(page_box, "draw", G_CALLBACK(PaintBlack), nullptr);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_.get()), page_box);
    gtk_widget_show(page_box);
    pages_[index] = std::make_unique<Page>(*this, GTK_BOX(page_box), data, in_host);
  }
}

WebKitShowBrowser::~WebKitShowBrowser() = default;

BrowserOptions WebKitShowBrowser::Options() const { return Shown().Browser().Options(); }

void WebKitShowBrowser::SetOptions(const BrowserOptions& options) {
  for (auto& page : pages_) {
    if (page) page->Browser().SetOptions(options);
  }
}

void WebKitShowBrowser::Navigate(const std::string& address) { Shown().Navigate(address); }

void WebKitShowBrowser::Preload(const std::string& address) {
  if (overlay_) OutOfSight().Navigate(address);
}

void WebKitShowBrowser::ShowPreloaded() {
  if (!overlay_) return;
  Page& leaving = Shown();
  Page& coming = OutOfSight();
  const bool had_focus = leaving.HasFocus();
  // The last overlay is drawn last, above the other.
  gtk_overlay_reorder_overlay(GTK_OVERLAY(overlay_.get()), coming.Box(), -1);
  shown_ = 1 - shown_;
  if (had_focus) coming.TakeFocus();
  events_.StatusTextChanged(coming.Title());
  leaving.Empty();
}

}  // namespace websaver
