// Program entry: one run of the screensaver does exactly one thing, chosen
// by its command line, and ends.

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/unix_options.h"
#include "core/random_generator.h"
#include "display/display_services.h"
#include "music/music_module.h"
#include "platform/exit_deadline.h"
#include "platform/glib_timer.h"
#include "platform/gstreamer_media_player.h"
#include "platform/mpeg_module_file.h"
#include "platform/program_path.h"
#include "platform/registry_file.h"
#include "platform/single_instance_lock.h"
#include "platform/user_folders.h"
#include "platform/user_runtime_folder.h"
#include "platform/web_renderer.h"
#include "platform/website_data.h"
#include "platform/wayland/show_surfaces.h"
#include "platform/wayland/wayland_display.h"
#include "platform/x11/x11_display.h"
#include "settings/file_helpers.h"
#include "settings/settings_file.h"
#include "show/missing_settings_page.h"
#include "ui/cover_window.h"
#include "ui/distribute_config_form.h"
#include "ui/hosted_window.h"
#include "ui/other_preview_form.h"
#include "ui/web_fullscreen_form.h"

namespace websaver {
namespace {

// Changing the screensaver password: on this system the saver's password is
// the user's login password, which has its own tools, so there is nothing
// to do here.
void ChangeSaverPassword(WindowHandle) {}

// Runs the toolkit's loop until `window` closes.
void RunMainWindow(GtkWindow* window) {
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_main();
}

// SIGTERM and SIGINT end a show as an allowed input does, with status 0,
// also while it starts. Loading the libraries takes a good part of a second,
// so they are caught from before the libraries' initialisers run, and
// remembered until there is a show to stop; every other run mode gets them
// back as they were.
volatile std::sig_atomic_t early_stop = 0;

void RecordEarlyStop(int signal_number) { early_stop = signal_number; }

void CatchEarlyStops(int, char**, char**) {
  struct sigaction action {};
  action.sa_handler = RecordEarlyStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// The executable's pre-initialisers run before those of any library.
[[gnu::section(".preinit_array"), gnu::used]] void (*const catch_early_stops)(int, char**, char**) = CatchEarlyStops;

// For the run modes other than the show: the signals as they were, and one
// that came meanwhile acts now.
void ReleaseEarlyStops() {
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  if (early_stop != 0) std::raise(early_stop);
}

// While it lives, SIGTERM and SIGINT call `stop` on the main loop.
class StopSignals {
 public:
  explicit StopSignals(std::function<void()> stop) : stop_(std::move(stop)) {
    sources_[0] = g_unix_signal_add(SIGTERM, &StopSignals::OnSignal, this);
    sources_[1] = g_unix_signal_add(SIGINT, &StopSignals::OnSignal, this);
  }
  ~StopSignals() {
    for (guint source : sources_) g_source_remove(source);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  static gboolean OnSignal(gpointer self) {
    static_cast<StopSignals*>(self)->stop_();
    return G_SOURCE_CONTINUE;
  }

  std::function<void()> stop_;
  guint sources_[2];
};

// The show, on every monitor, or inside `host_window` when a screensaver
// host gives it one. A host's window that is not there, or goes, ends the
// show as the host's SIGTERM would: status 0.
int RunShow(LoadedSettings& settings, const Registry& registry, RandomGenerator& random, WindowHandle host_window,
            WindowHandle saved_foreground_window, const DisplayServices& display, bool wayland) {
  const bool hosted = host_window != 0;
  // A sound device's helper program that dies (ALSA's file plugin writes to
  // a pipe) must end the track with a failed write, not the show with a
  // signal that skips every restoring step.
  std::signal(SIGPIPE, SIG_IGN);
  // Hosts run one show per monitor; one of them plays the music.
  std::optional<SingleInstanceLock> music_player;
  if (hosted) {
    music_player.emplace("tamsoriascreensaverweb-music");
    if (!music_player->Acquired()) settings.setting.PlayMusic = false;
  }
  if (!FileExists(settings.location.SettingsFile)) {
    settings.setting.Web = {
        MissingSettingsPage(settings.location.SaveFile, settings.location.ProgramFolder + settings.location.SaverName)};
  }

  // Set once there is a show to stop. The signals stay ours until the end,
  // through the teardown: a further stop then changes nothing.
  std::function<void()> stop_show;
  StopSignals stop_signals([&] {
    if (stop_show) {
      stop_show();
    } else {
      early_stop = SIGTERM;
    }
  });
  {
    std::unique_ptr<HostErrorTrap> host_errors;
    std::optional<HostArea> host_area;
    if (hosted) {
      host_errors = display.host_windows.TrapHostErrors();
      host_area = display.host_windows.FindHostArea(host_window);
      if (!host_area) {
        g_printerr("websaver: there is no window 0x%lx to show in\n", static_cast<unsigned long>(host_window));
        return 0;
      }
    }
    ChooseWebRenderer();
    WebsiteData website_data(WebsiteFoldersOf(settings.location.SaverName), settings.setting.WebMemoryLimit);
    // The show's windows: inside the host's window; on Wayland, one per
    // output; on X11, one over them all.
    std::optional<HostedWindow> in_host;
    std::optional<ShowSurfaces> surfaces;
    std::optional<CoverWindow> over_all;
    MonitorCover* cover;
    if (hosted) {
      cover = &in_host.emplace("WebFullscreenForm", display.host_windows, host_window, *host_area);
    } else if (wayland) {
      cover = &surfaces.emplace("WebFullscreenForm", display.monitors);
    } else {
      cover = &over_all.emplace("WebFullscreenForm", display.monitors);
    }
    MpegModuleFile mpeg_modules;
    GlibTimers timers;
    GStreamerMediaPlayers media_players;
    MusicModule music({mpeg_modules, timers, media_players, random});
    music.SetUseMediaPlayerForMp3(settings.setting.MediaPlayerMp3);
    TWebFullscreenForm form(*cover, hosted, settings.setting, website_data, registry, random, music, display);
    stop_show = [&] { form.Stop(); };
    std::unique_ptr<HostWatch> host;
    if (early_stop != 0) {
      // Stopped while starting: nothing is shown.
      form.Stop();
    } else if (hosted) {
      host = display.host_windows.WatchHost(
          host_window, [&](int width, int height) { in_host->Resize(width, height); }, [&] { form.Stop(); });
      cover->Show();
      // Gone before the watch began: no news of it will come.
      if (!host->StillThere()) form.Stop();
    } else {
      cover->Show();
    }
    form.Run();
    stop_show = nullptr;
    if (!hosted) display.foreground_window.SetForegroundWindow(saved_foreground_window);
  }
  // The teardown is over; whatever WebKit or the sound left running goes.
  EndHelperProcesses();
  return 0;
}

// The display server to show on: the one asked for, else Wayland when the
// session has one that GDK opens, else X11. A Wayland display that does not
// open leaves the toolkit free to open an X11 one.
DisplayServerKind ChooseDisplayServer(std::optional<DisplayServerKind> asked) {
  if (asked) return *asked;
  const char* wayland_display = g_getenv("WAYLAND_DISPLAY");
  if (wayland_display == nullptr || *wayland_display == '\0') return DisplayServerKind::kX11;
  gdk_set_allowed_backends("wayland");
  return gtk_init_check(nullptr, nullptr) ? DisplayServerKind::kWayland : DisplayServerKind::kX11;
}

int Run(int argc, char** argv) {
  std::vector<std::string> arguments;
  if (argc > 1) arguments.assign(argv + 1, argv + argc);
  const char* xscreensaver_window = g_getenv("XSCREENSAVER_WINDOW");
  const UnixOptions options = ParseUnixOptions(
      arguments, xscreensaver_window ? std::optional<std::string_view>(xscreensaver_window) : std::nullopt);
  const std::string program = argc > 0 ? argv[0] : "websaver";
  switch (options.action) {
    case UnixAction::kHelp:
      std::fputs(UsageText(program).c_str(), stdout);
      return 0;
    case UnixAction::kVersion:
      std::printf("websaver %s\n", WEBSAVER_VERSION);
      return 0;
    case UnixAction::kUsageError:
      std::fprintf(stderr, "%s: %s\n%s", program.c_str(), options.error.c_str(), ShortUsageText(program).c_str());
      return 2;
    case UnixAction::kRun:
      break;
  }
  SetMissingRuntimeFolder();

  // Hosts start one show per monitor, each in a window of its own: those
  // must not stop each other.
  const WindowHandle host_window = options.host_window;
  SingleInstanceLock instance(host_window != 0 ? "tamsoriascreensaverweb-" + std::to_string(host_window)
                                               : "tamsoriascreensaverweb");
  if (!instance.Acquired()) return 0;

  // The display server is chosen when first needed, so that a second
  // process and the password mode never open a display. A screensaver
  // host's window is an X11 window: a hosted show is an X11 client unless
  // asked otherwise.
  std::optional<bool> chosen_wayland;
  X11Display x11_display;
  WaylandDisplay wayland_display;
  auto display_services = [&] {
    if (!chosen_wayland) {
      chosen_wayland = (host_window != 0 && !options.display_server
                            ? DisplayServerKind::kX11
                            : ChooseDisplayServer(options.display_server)) == DisplayServerKind::kWayland;
    }
    return *chosen_wayland ? wayland_display.Services() : x11_display.Services();
  };

  StartupValues startup;
  if (host_window != 0) {
    startup.RunMode = kShowMode;
  } else {
    startup =
        ParseCommandLine(options.switches, [&] { return display_services().foreground_window.GetForegroundWindow(); });
  }
  if (startup.RunMode != kShowMode) ReleaseEarlyStops();

  RegistryFile registry(RegistryFile::DefaultPath());
  RandomGenerator random;
  const std::string program_path = ProgramPath(argc > 0 ? argv[0] : "");
  SettingsSources sources{program_path, registry};
  sources.user_config_folder = UserConfigFolder();
  sources.system_config_folders = SystemConfigFolders();
  LoadedSettings settings = LoadSettingsAndContent(sources, random);

  if (startup.RunMode == kPasswordMode) {
    if (startup.ParentWindow != 0) ChangeSaverPassword(startup.ParentWindow);
    return 0;
  }

  const DisplayServices display = display_services();
  const bool wayland = *chosen_wayland;
  gdk_set_allowed_backends(wayland ? "wayland" : "x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* name = g_getenv(wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
    g_printerr("websaver: cannot open the %sdisplay \"%s\"\n", wayland ? "Wayland " : "", name ? name : "");
    return 1;
  }
  switch (startup.RunMode) {
    case kConfigureMode:
    case kConfigureSwitchMode: {
      // The sign-in window shows web pages.
      ChooseWebRenderer();
      WebsiteData website_data(WebsiteFoldersOf(settings.location.SaverName), settings.setting.WebMemoryLimit);
      TDistributeConfigForm form(settings, website_data);
      RunMainWindow(form.Window());
      break;
    }
    case kShowMode:
      return RunShow(settings, registry, random, host_window, startup.SavedForegroundWindow, display, wayland);
    case kPreviewMode: {
      std::optional<HostArea> area;
      if (startup.ParentWindow != 0 && wayland) {
        g_printerr("websaver: the preview draws inside an X11 window, and Wayland has none: "
                   "--display-server=x11 previews through Xwayland\n");
        return 0;
      }
      if (startup.ParentWindow != 0) {
        // A host window that is gone, or never was, leaves nothing to show.
        area = display.host_windows.FindHostArea(startup.ParentWindow);
        if (!area) return 0;
      }
      TOtherPreviewForm form(settings.setting, program_path);
      if (area) form.ShowInside(display.host_windows, startup.ParentWindow, area->width, area->height);
      RunMainWindow(form.Window());
      break;
    }
  }
  return 0;
}

}  // namespace
}  // namespace websaver

int main(int argc, char** argv) { return websaver::Run(argc, argv); }
