#include "platform/website_data.h"

#include <algorithm>
#include <exception>

namespace websaver {
namespace {

// Without a destination nothing is written; the cancel ends the download.
gboolean OnDecideDestination(WebKitDownload* download, char*, gpointer) {
  webkit_download_cancel(download);
  return TRUE;
}

// Every download, whichever view or script starts it, is ended before it
// is given a place to write to. Should the cancel not stop it in time, it
// is refused a destination too.
void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
  webkit_download_cancel(download);
}

}  // namespace

struct WebsiteData::Forgetting {
  // Null once nobody waits for the result any more.
  WebsiteData* owner;
  ForgetDone done;
};

WebsiteData::WebsiteData(const WebsiteFolders& folders, std::int32_t memory_limit_mib) {
  ClearFolderOverLimit(folders.cache, kPageCacheLimit);
  // Sign-ins are the user's alone: WebKit would make the folders readable
  // to all.
  for (const std::string& folder : {folders.data, folders.cache}) g_mkdir_with_parents(folder.c_str(), 0700);
  manager_ = webkit_website_data_manager_new("base-data-directory", folders.data.c_str(), "base-cache-directory",
                                             folders.cache.c_str(), nullptr);
  webkit_website_data_manager_set_persistent_credential_storage_enabled(manager_, FALSE);
  // Cookies are kept only where WebKit is told to keep them.
  const std::string cookies = folders.data + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager_),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  // Settings WebKit takes only when the context is made.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, static_cast<guint>(memory_limit_mib));
  // Caches are let go of from half the limit on, and harder from three
  // quarters; at the limit the process is ended. It is measured every
  // second rather than every 30: a page that leaks fast gets little past it.
  // Set from the top down: each must stay below the one above it.
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  webkit_memory_pressure_settings_set_strict_threshold(memory, 0.75);
  webkit_memory_pressure_settings_set_conservative_threshold(memory, 0.5);
  webkit_memory_pressure_settings_set_poll_interval(memory, 1.0);
  context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager_,
                                             "memory-pressure-settings", memory,
                                             "process-swap-on-cross-site-navigation-enabled", TRUE, nullptr));
  webkit_memory_pressure_settings_free(memory);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  g_signal_connect(context_, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

WebsiteData::~WebsiteData() {
  for (Forgetting* forgetting : forgetting_) forgetting->owner = nullptr;
  g_signal_handlers_disconnect_by_func(context_, reinterpret_cast<gpointer>(OnDownloadStarted), nullptr);
  g_object_unref(context_);
  g_object_unref(manager_);
}

void WebsiteData::Forget(ForgetDone done) {
  auto* forgetting = new Forgetting{this, std::move(done)};
  forgetting_.push_back(forgetting);
  webkit_website_data_manager_clear(manager_, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, &WebsiteData::OnCleared,
                                    forgetting);
}

void WebsiteData::OnCleared(GObject* manager, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Forgetting> forgetting(static_cast<Forgetting*>(data));
  GError* error = nullptr;
  const bool cleared = webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error);
  std::optional<std::string> failure;
  if (!cleared) failure = error ? error->message : "WebKit gave no reason";
  if (error) g_error_free(error);
  WebsiteData* owner = forgetting->owner;
  if (!owner) return;
  std::erase(owner->forgetting_, forgetting.get());
  try {
    forgetting->done(failure);
  } catch (const std::exception& caught) {
    g_warning("websaver: forgetting the website data: %s", caught.what());
  } catch (...) {
    g_warning("websaver: forgetting the website data failed");
  }
}

}  // namespace websaver
