// Program entry: one run of the screensaver does exactly one thing, chosen
// by its command line, and ends.

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/random_generator.h"
#include "dialogs/distribute_config_form.h"
#include "dialogs/other_preview_form.h"
#include "music/music_module.h"
#include "platform/foreground_window.h"
#include "platform/glib_timer.h"
#include "platform/gstreamer_media_player.h"
#include "platform/mpeg_module_file.h"
#include "platform/preview_host.h"
#include "platform/program_path.h"
#include "platform/registry_file.h"
#include "platform/single_instance_lock.h"
#include "platform/toplevel_window.h"
#include "platform/web_renderer.h"
#include "settings/settings_file.h"
#include "show/web_fullscreen_form.h"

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

int Run(int argc, char** argv) {
  SingleInstanceLock instance("tamsoriascreensaverweb");
  if (!instance.Acquired()) return 0;

  std::vector<std::string> arguments;
  if (argc > 1) arguments.assign(argv + 1, argv + argc);
  const StartupValues startup = ParseCommandLine(arguments, GetForegroundWindow);

  RegistryFile registry(RegistryFile::DefaultPath());
  RandomGenerator random;
  const std::string program_path = ProgramPath(argc > 0 ? argv[0] : "");
  LoadedSettings settings = LoadSettingsAndContent(SettingsSources{program_path, registry}, random);

  if (startup.RunMode == kPasswordMode) {
    if (startup.ParentWindow != 0) ChangeSaverPassword(startup.ParentWindow);
    return 0;
  }

  // Window ids, the preview host's and the window manager's, are X11's.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    g_printerr("websaver: cannot open the display \"%s\"\n", g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "");
    return 1;
  }
  switch (startup.RunMode) {
    case kConfigureMode:
    case kConfigureSwitchMode: {
      TDistributeConfigForm form(settings);
      RunMainWindow(form.Window());
      break;
    }
    case kShowMode: {
      ChooseWebRenderer();
      ToplevelWindow window(MakeFullscreenWindow("WebFullscreenForm"));
      MpegModuleFile mpeg_modules;
      GlibTimers timers;
      GStreamerMediaPlayers media_players;
      MusicModule music({mpeg_modules, timers, media_players, random});
      music.SetUseMediaPlayerForMp3(settings.setting.MediaPlayerMp3);
      TWebFullscreenForm form(window.get(), settings.setting, registry, random, music);
      RunMainWindow(window.get());
      SetForegroundWindow(startup.SavedForegroundWindow);
      break;
    }
    case kPreviewMode: {
      std::optional<PreviewArea> area;
      if (startup.ParentWindow != 0) {
        // A host window that is gone, or never was, leaves nothing to show.
        area = FindPreviewArea(startup.ParentWindow);
        if (!area) return 0;
      }
      TOtherPreviewForm form(settings.setting, program_path);
      if (area) form.ShowInside(startup.ParentWindow, area->width, area->height);
      RunMainWindow(form.Window());
      break;
    }
  }
  return 0;
}

}  // namespace
}  // namespace websaver

int main(int argc, char** argv) { return websaver::Run(argc, argv); }
