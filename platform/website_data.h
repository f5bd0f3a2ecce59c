// What websites keep with one saver from run to run: its sign-ins
// (cookies), local storage, IndexedDB and the like, in the saver's folders
// (platform/website_folder.h). It owns the WebKit web context every web view
// of the program is made in, the show's and the sign-in window's, so a user
// who signs in to a website in the sign-in window is signed in when the show
// loads its pages.
//
// Every download a page starts, in any view of the context, is cancelled
// before it has a destination: nothing is ever saved. The pages' HTTP cache
// keeps to WebKit's "document browser" size (20 to 75 MB, by the disk's
// free space), and is cleared when made if it has grown past
// kPageCacheLimit. Passwords given to a site's own login prompt are not
// kept: forgetting the data forgets every sign-in.
//
// Each site's pages load in a process of their own: a page going to another
// site gets a fresh one, and what a page leaked goes with its process. A
// page's process may take up to a memory limit; past it, WebKit ends it
// (the view reports its process ended, for the memory limit).
//
// A screensaver host that runs a show per monitor runs them all on the
// saver's folders: they read the same sign-ins. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/website_folder.h"

namespace websaver {

class WebsiteData {
 public:
  // Makes the saver's folders, and those above them that are missing, for
  // the user alone (mode 0700); what was there stays as it was. A page's
  // process is ended past `memory_limit_mib` MiB.
  WebsiteData(const WebsiteFolders& folders, std::int32_t memory_limit_mib);
  // Anything still being forgotten goes on, unreported.
  ~WebsiteData();
  WebsiteData(const WebsiteData&) = delete;
  WebsiteData& operator=(const WebsiteData&) = delete;

  // For making web views in; lives as long as this object at least.
  WebKitWebContext* Context() const { return context_; }

  // Why forgetting failed, or nullopt when everything is gone.
  using ForgetDone = std::function<void(const std::optional<std::string>& failure)>;
  // Deletes everything websites keep for the saver, cache included. `done`
  // is called on the main loop, never within this call, and not at all once
  // this object is gone.
  void Forget(ForgetDone done);

 private:
  struct Forgetting;
  static void OnCleared(GObject* manager, GAsyncResult* result, gpointer forgetting);

  WebKitWebsiteDataManager* manager_;
  WebKitWebContext* context_;
  // Requests to forget under way; each is told when this object goes.
  std::vector<Forgetting*> forgetting_;
};

}  // namespace websaver
