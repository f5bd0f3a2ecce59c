/*
 * Tests TMPEGPlayer against a fake decoder module and fake timers. Each test drives the player
 * through its public calls, then checks three things: the calls the fake module logged, the
 * TMPEGError text and code from ErrorOf, and the player's state flags. The fixture's loader owns
 * the fake module and its shared call log. Load and StartPlaying bring the player to a known state
 * and clear that log, so each test sees only its own calls. Ticks come from calling TimerTick
 * directly, since the fake timer drops its callback.
 */
#include "music/mpeg_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testing/fake_mpeg_module.h"

namespace websaver {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testing::FakeMpegLoader;
using testing::FakeMpegModule;
using Log = testing::CallLog;

// Records only whether it runs; it never ticks, so tests call TimerTick on the player themselves.
class FakeTimer : public RepeatingTimer {
 public:
  void Start() override { running = true; }
  void Stop() override { running = false; }
  bool running = false;
};

class FakeTimers : public TimerFactory {
 public:
  // Keeps the interval of the latest timer made and a pointer to it, and drops the tick callback.
  // The pointer is valid only while the player that owns the timer lives.
  std::unique_ptr<RepeatingTimer> MakeTimer(std::uint32_t interval_ms, std::function<void()>) override {
    interval = interval_ms;
    auto timer = std::make_unique<FakeTimer>();
    last = timer.get();
    return timer;
  }
  // Starts at a value no test expects, so an interval check fails unless MakeTimer was called.
  std::uint32_t interval = 12345;
  FakeTimer* last = nullptr;
};

// Runs `operation` and returns the error it raised as "message (code)", or
// "no error".
std::string ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const TMPEGError& error) {
    // Only TMPEGError is caught; any other exception escapes ErrorOf and fails the test.
    return std::string(error.what()) + " (" + std::to_string(error.ErrorCode) + ")";
  }
  return "no error";
}

class MpegPlayerTest : public ::testing::Test {
 protected:
  // A player with its module loaded and the 1000 ms timer.
  void Load() {
    player_.SetUseTimer(true);
    player_.SetTimerFreq(1000);
    // LoadDLL makes the timer with the frequency set just before it. Clearing the log hides the
    // module's Init call from the tests.
    player_.LoadDLL();
    log().clear();
  }
  // A player playing "song.mp3".
  void StartPlaying() {
    Load();
    player_.SetStreamName("song.mp3");
    // Play on a stream that is not open opens it first, so this one call both opens and starts the
    // stream.
    player_.Play();
    log().clear();
  }
  Log& log() { return loader_.log; }
  FakeMpegModule& module() { return loader_.module(); }

  // Declared before player_ so that both fakes outlive it, since members are destroyed in reverse
  // order. The player holds references to them.
  FakeMpegLoader loader_;
  FakeTimers timers_;
  TMPEGPlayer player_{loader_, timers_};
};

TEST_F(MpegPlayerTest, EveryOperationNeedsTheModule) {
  // Each operation is tried on a player whose LoadDLL was never called, and each must throw code
  // 0.
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"Open", [&] { player_.Open(); }},
      {"Play", [&] { player_.Play(); }},
      {"SetPaused(true)", [&] { player_.SetPaused(true); }},
      {"SetPaused(false)", [&] { player_.SetPaused(false); }},
      {"Restart", [&] { player_.Restart(); }},
      {"Close", [&] { player_.Close(); }},
      {"GetPlayerMode", [&] { player_.GetPlayerMode(); }},
      {"GetCurrentPos", [&] { player_.GetCurrentPos(); }},
      {"GetLength", [&] { player_.GetLength(); }},
  };
  for (const auto& [name, operation] : operations) {
    EXPECT_EQ(ErrorOf(operation), "MPEG library not loaded (0)") << name;
  }
  // The mode comes first for Stop.
  EXPECT_EQ(ErrorOf([&] { player_.Stop(); }), "Incorrect mode (2)");
}

TEST_F(MpegPlayerTest, LoadDLLFindsTheModuleInPathToDLL) {
  // Three folder forms: an empty one gives the bare file name, and a trailing slash is not
  // doubled.
  for (const auto& [folder, path] : std::map<std::string, std::string>{
           {"", "mpegdll.so"}, {"/opt/saver", "/opt/saver/mpegdll.so"}, {"/opt/saver/", "/opt/saver/mpegdll.so"}}) {
    // A fresh loader and player for each case, so paths and the log hold only this case's load.
    FakeMpegLoader loader;
    TMPEGPlayer player(loader, timers_);
    player.SetPathToDLL(folder);
    player.LoadDLL();
    EXPECT_THAT(loader.paths, ElementsAre(path));
    EXPECT_TRUE(player.LibraryLoaded());
    // A good load makes exactly one call to the module, Init.
    EXPECT_THAT(loader.log, ElementsAre("Init"));
  }
}

TEST_F(MpegPlayerTest, LoadDLLFailures) {
  struct Case {
    const char* name;
    MpegModuleLoader::Failure failure;
    std::int32_t init_error;
    const char* error;
  };
  // Only a library that cannot be loaded gives "Can't load". A missing entry point, and an Init
  // that fails with error 0 or a negative error, both give code 0. An Init that fails with a
  // positive error gives that error's message.
  const Case cases[] = {
      {"not loadable", MpegModuleLoader::Failure::kNotLoadable, 0, "Can't load MPEG library (0)"},
      {"entry point missing", MpegModuleLoader::Failure::kMissingEntryPoint, 0, "MPEG library not loaded (0)"},
      {"init false, error 3", MpegModuleLoader::Failure::kNone, 3, "Input stream error (3)"},
      {"init false, no error", MpegModuleLoader::Failure::kNone, 0, "MPEG library not loaded (0)"},
      {"init false, negative error", MpegModuleLoader::Failure::kNone, -4, "MPEG library not loaded (0)"},
  };
  for (const Case& c : cases) {
    FakeMpegLoader loader;
    loader.failure = c.failure;
    // Applied to the fake module when it is made; here it makes Init return false with the case's
    // error.
    loader.configure = [&](FakeMpegModule& module) {
      module.init_result = false;
      module.last_error = 0;
      module.failing_call = "Init";
      module.failing_error = c.init_error;
    };
    TMPEGPlayer player(loader, timers_);
    EXPECT_EQ(ErrorOf([&] { player.LoadDLL(); }), c.error) << c.name;
    EXPECT_FALSE(player.LibraryLoaded()) << c.name;
    // After any failed load the player counts as not loaded, and later operations throw code 0.
    EXPECT_EQ(ErrorOf([&] { player.Open(); }), "MPEG library not loaded (0)") << c.name;
  }
}

TEST_F(MpegPlayerTest, ModuleErrorsBecomeTheirMessages) {
  // Codes 1 to 6 have their own messages. Code 300 falls to the unknown message with 44 in its
  // text, while LastErrorCode still returns 300.
  const std::map<std::int32_t, std::string> errors = {
      {1, "Internal decoder error (1)"},       {2, "Incorrect mode (2)"},        {3, "Input stream error (3)"},
      {4, "Input stream is non-seekable (4)"}, {5, "Output device failure (5)"}, {6, "Unknown decoder error (6)"},
      {300, "Unknown decoder error (44)"},
  };
  for (const auto& [code, message] : errors) {
    FakeMpegLoader loader;
    loader.configure = [&](FakeMpegModule& module) {
      module.failing_call = "Open";
      module.failing_error = code;
    };
    TMPEGPlayer player(loader, timers_);
    player.LoadDLL();
    player.SetStreamName("song.mp3");
    EXPECT_EQ(ErrorOf([&] { player.Open(); }), message);
    // A failed Open leaves the player not opened and keeps the module's code as the last error.
    EXPECT_FALSE(player.Opened());
    EXPECT_EQ(player.LastErrorCode(), code);
  }
}

TEST_F(MpegPlayerTest, OpenNeedsAStreamNameThatFitsTheModule) {
  Load();
  // An empty stream name fails before the module is called.
  EXPECT_EQ(ErrorOf([&] { player_.Open(); }), "Can't play non-specified stream (254)");
  // The three-argument string constructor keeps the embedded NUL. Both 512 characters and a NUL
  // fail with code 3 without reaching the module, as the empty log shows. A name of 511 characters
  // fits.
  for (const std::string& name : {std::string(512, 'a'), std::string("a\0b", 3)}) {
    player_.SetStreamName(name);
    EXPECT_EQ(ErrorOf([&] { player_.Open(); }), "Input stream error (3)");
  }
  EXPECT_FALSE(player_.Opened());
  EXPECT_THAT(log(), IsEmpty());
  player_.SetStreamName(std::string(511, 'a'));
  player_.Open();
  EXPECT_TRUE(player_.Opened());
}

TEST_F(MpegPlayerTest, OpenThenPlayStartsOnce) {
  Load();
  player_.SetStreamName("song.mp3");
  player_.SetStartPos(5);
  player_.SetEndPos(900);
  player_.Open();
  EXPECT_EQ(player_.PlayedXTimes(), 1);
  // StreamLength comes from the module's GetLength, which the fake answers with 60000.
  EXPECT_EQ(player_.StreamLength(), 60000);
  player_.Play();
  player_.Play();  // playing already: nothing
  // Open reads the length. Play sets priority and output device, plays between the start and end
  // positions, then reads the position. The second Play adds no calls, yet the two Plays together
  // raise PlayedXTimes by one.
  EXPECT_THAT(log(), ElementsAre("Open song.mp3", "GetLength", "SetPriority 0", "SetOutputDevice 0 ''", "Play 5 900",
                                 "GetCurrentPos"));
  EXPECT_TRUE(player_.Playing());
  EXPECT_EQ(player_.PlayedXTimes(), 2);
}

TEST_F(MpegPlayerTest, AutoPlayPlaysOnOpen) {
  Load();
  player_.SetAutoPlay(true);
  player_.SetStreamName("song.mp3");
  player_.Open();
  EXPECT_TRUE(player_.Playing());
}

TEST_F(MpegPlayerTest, PlayFailureLeavesThePlayerNotPlaying) {
  // In both cases Play throws: a result of 1 with no error gives code 0, and a result of 0 with
  // error 5 gives that error. The stream stays open and the player is not playing.
  for (auto [result, error, message] :
       {std::tuple{1, 0, "MPEG library not loaded (0)"}, std::tuple{0, 5, "Output device failure (5)"}}) {
    FakeMpegLoader loader;
    loader.configure = [&](FakeMpegModule& module) {
      module.play_result = result;
      module.failing_call = "Play";
      module.failing_error = error;
    };
    TMPEGPlayer player(loader, timers_);
    player.LoadDLL();
    player.SetStreamName("song.mp3");
    EXPECT_EQ(ErrorOf([&] { player.Play(); }), message);
    EXPECT_FALSE(player.Playing());
    EXPECT_TRUE(player.Opened());
  }
}

TEST_F(MpegPlayerTest, PauseAndResume) {
  StartPlaying();
  player_.SetPaused(true);
  EXPECT_TRUE(player_.Paused());
  player_.Play();  // resumes
  EXPECT_FALSE(player_.Paused());
  player_.SetPaused(true);
  player_.SetPaused(false);
  // Each pause and each resume, including the resume done by Play, makes one Pause call to the
  // module: four in all.
  EXPECT_THAT(log(), ElementsAre("Pause 0", "Pause 1", "Pause 0", "Pause 1"));
}

TEST_F(MpegPlayerTest, PauseWhenNotPlaying) {
  Load();
  // Pausing a player that is not playing throws, but resuming one that is not paused does nothing.
  // Neither call reaches the module.
  EXPECT_EQ(ErrorOf([&] { player_.SetPaused(true); }), "Incorrect mode (2)");
  EXPECT_EQ(ErrorOf([&] { player_.SetPaused(false); }), "no error");
  EXPECT_FALSE(player_.Paused());
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(MpegPlayerTest, PlayAfterStopOrEndRestarts) {
  StartPlaying();
  player_.Stop();
  EXPECT_FALSE(player_.Playing());
  player_.Play();
  // After Stop, Play calls Restart rather than Open and counts a play: 2 after StartPlaying
  // becomes 3.
  EXPECT_EQ(player_.PlayedXTimes(), 3);
  module().ReachEnd();
  // The tick reads the position and sees the end the fake module reached; the next Play restarts
  // and the count becomes 4.
  player_.TimerTick();
  player_.Play();
  EXPECT_EQ(player_.PlayedXTimes(), 4);
  EXPECT_THAT(log(), ElementsAre("Stop", "Restart", "GetCurrentPos", "GetCurrentPos", "Restart", "GetCurrentPos"));
}

// With no OnPlayEnd handler the end flag survives Close and Open, and Stop and pause report the
// wrong mode. Only Restart clears the flag and plays again.
TEST_F(MpegPlayerTest, WithoutAnEndHandlerTheEndStaysFlaggedUntilRestart) {
  StartPlaying();
  module().ReachEnd();
  player_.TimerTick();
  EXPECT_FALSE(player_.Playing());
  EXPECT_TRUE(player_.PlayEndedSet());
  EXPECT_EQ(ErrorOf([&] { player_.Stop(); }), "Incorrect mode (2)");
  EXPECT_EQ(ErrorOf([&] { player_.SetPaused(true); }), "Incorrect mode (2)");
  player_.Close();
  player_.Open();
  EXPECT_TRUE(player_.PlayEndedSet());
  player_.Restart();
  EXPECT_FALSE(player_.PlayEndedSet());
  EXPECT_TRUE(player_.Playing());
}

TEST_F(MpegPlayerTest, TimerReportsPositionsAndTheEnd) {
  std::vector<std::pair<int, int>> positions;
  int ends = 0;
  player_.OnPosUpdate = [&](std::int32_t pos, std::int32_t len) { positions.emplace_back(pos, len); };
  player_.OnPlayEnd = [&](TMPEGPlayer& sender) {
    ++ends;
    EXPECT_EQ(&sender, &player_);
    // The end flag is already cleared when the handler runs, so the handler's Play starts afresh
    // instead of failing on the mode.
    EXPECT_FALSE(sender.PlayEndedSet());
    // The handler may start the next track.
    sender.SetStreamName("next.mp3");
    sender.Play();
  };
  StartPlaying();
  EXPECT_EQ(timers_.interval, 1000u);
  EXPECT_TRUE(timers_.last->running);
  module().position = 1500;
  player_.TimerTick();
  // A position past the stream length is reported as 0.
  module().position = 60001;  // past the length: reported as 0
  player_.TimerTick();
  module().ReachEnd();
  player_.TimerTick();
  // Five reports: one when StartPlaying's Play began, one from each of the three ticks, and one
  // from the Play the end handler made.
  EXPECT_THAT(positions, ElementsAre(std::pair{0, 60000}, std::pair{1500, 60000}, std::pair{0, 60000},
                                     std::pair{0, 60000}, std::pair{0, 60000}));
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(player_.Playing());
  EXPECT_EQ(player_.StreamName(), "next.mp3");
}

TEST_F(MpegPlayerTest, TimerStopsItselfOnceNotPlaying) {
  StartPlaying();
  // Stop leaves the timer running; the tick that follows finds the player not playing and stops
  // the timer.
  player_.Stop();
  EXPECT_TRUE(timers_.last->running);
  player_.TimerTick();
  EXPECT_FALSE(timers_.last->running);
}

TEST_F(MpegPlayerTest, TimerSettings) {
  // The interval is fixed when the module is loaded; UseTimer counts at each start.
  player_.SetUseTimer(true);
  player_.SetTimerFreq(250);
  player_.LoadDLL();
  EXPECT_EQ(timers_.interval, 250u);
  // A frequency of 0 turns UseTimer off, so the next Play leaves the timer stopped.
  player_.SetTimerFreq(0);
  EXPECT_FALSE(player_.UseTimer());
  player_.SetStreamName("song.mp3");
  player_.Play();
  EXPECT_FALSE(timers_.last->running);

  FakeMpegLoader loader;
  TMPEGPlayer untimed(loader, timers_);
  untimed.SetTimerFreq(1000);
  untimed.LoadDLL();
  // Without UseTimer at load, the timer is made with interval 0.
  EXPECT_EQ(timers_.interval, 0u);
}

TEST_F(MpegPlayerTest, WritingTheStreamNameClosesTheOpenStream) {
  StartPlaying();
  player_.SetStreamName("other.mp3");
  EXPECT_FALSE(player_.Opened());
  // Setting a new name on an open stream closes it and resets the play count to 0, with Close as
  // the only module call.
  EXPECT_EQ(player_.PlayedXTimes(), 0);
  EXPECT_THAT(log(), ElementsAre("Close"));
}

TEST_F(MpegPlayerTest, OutputDevice) {
  player_.SetOutputDevice(TOutputDevice::pcmfile);
  // pcmfile is refused while no output file name is set, and the device stays wavemapper.
  EXPECT_EQ(player_.OutputDevice(), TOutputDevice::wavemapper);
  player_.SetOutFilename("/tmp/out.wav");
  player_.SetOutputDevice(TOutputDevice::pcmfile);
  EXPECT_EQ(player_.OutputDevice(), TOutputDevice::pcmfile);
  Load();
  player_.SetStreamName("song.mp3");
  player_.Play();
  // The file device reaches the module as 2 together with the file name.
  EXPECT_THAT(log(), ::testing::Contains("SetOutputDevice 2 '/tmp/out.wav'"));

  player_.Stop();
  player_.SetOutFilename(std::string(260, 'o'));
  player_.Close();
  // A 260-character output file name makes the Play that reopens the stream fail with code 3.
  EXPECT_EQ(ErrorOf([&] { player_.Play(); }), "Input stream error (3)");
}

TEST_F(MpegPlayerTest, PlayerPriority) {
  const std::pair<TPlayPriority, std::int32_t> levels[] = {
      {TPlayPriority::Idle, -15},        {TPlayPriority::Lowest, -2},     {TPlayPriority::BelowNormal, -1},
      {TPlayPriority::Normal, 0},        {TPlayPriority::AboveNormal, 1}, {TPlayPriority::Highest, 2},
      {TPlayPriority::TimeCritical, 15},
  };
  for (auto [priority, value] : levels) {
    player_.SetPlayerPriority(priority);
    EXPECT_EQ(player_.PlayerPriority(), priority);
    // Each priority level maps to a fixed value, from -15 for Idle to 15 for TimeCritical.
    EXPECT_EQ(player_.PriorityValue(), value);
  }
  Load();
  player_.SetPlayerPriority(TPlayPriority::Lowest);
  // Once loaded, a priority change goes to the module at once.
  EXPECT_THAT(log(), ElementsAre("SetPriority -2"));
}

TEST_F(MpegPlayerTest, StreamCallbacksReachTheEvents) {
  Load();
  player_.SetFromStream(true);
  player_.Open();
  // With FromStream on, Open hands the module a table of callbacks whose user pointer is the
  // player, and each callback forwards to the matching On handler.
  EXPECT_THAT(log().front(), "Open (stream)");
  const MpegStreamCallbacks callbacks = module().callbacks;
  ASSERT_EQ(callbacks.user, &player_);

  // No handlers: null context, failures and -1.
  std::uint8_t flag = 1, result = 1;
  void* context = &flag;
  std::int32_t number = 7;
  // The flag and result bytes stand for bools on the callback side: 1 for true and 0 for false.
  callbacks.open_stream(callbacks.user, &flag, &context);
  EXPECT_EQ(context, nullptr);
  callbacks.restart_stream(callbacks.user, nullptr, &result);
  EXPECT_EQ(result, 0);
  result = 1;
  callbacks.read_stream(callbacks.user, nullptr, nullptr, 10, &number, &result);
  EXPECT_EQ(result, 0);
  callbacks.seek_stream(callbacks.user, nullptr, 10, 0, &number);
  EXPECT_EQ(number, -1);
  number = 7;
  callbacks.get_stream_size(callbacks.user, nullptr, &number);
  EXPECT_EQ(number, -1);
  callbacks.close_stream(callbacks.user, nullptr);

  // Handlers: values pass through both ways.
  int source = 0;
  player_.OnOpenStream = [&](bool& nonseekable, void*& ctx) {
    nonseekable = true;
    ctx = &source;
  };
  player_.OnReadStream = [&](void* ctx, void* buffer, std::int32_t count, std::int32_t& read, bool& ok) {
    EXPECT_EQ(ctx, &source);
    static_cast<char*>(buffer)[0] = 'x';
    read = count - 1;
    ok = true;
  };
  player_.OnSeekStream = [&](void*, std::int32_t bytes, std::int32_t method, std::int32_t& res) {
    res = bytes * 10 + method;
  };
  player_.OnGetStreamSize = [&](void*, std::int32_t& res) { res = 4096; };
  player_.OnRestartStream = [&](void*, bool& res) { res = true; };
  std::vector<void*> closed;
  player_.OnCloseStream = [&](void* ctx) { closed.push_back(ctx); };

  flag = 0;
  callbacks.open_stream(callbacks.user, &flag, &context);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(context, &source);
  char buffer[4] = {};
  std::int32_t read = 0;
  // With count 4 the handler reports 3 bytes read and writes through the buffer the module passed.
  callbacks.read_stream(callbacks.user, context, buffer, 4, &read, &result);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(read, 3);
  EXPECT_EQ(result, 1);
  callbacks.seek_stream(callbacks.user, context, 3, 2, &number);
  // The handler returns bytes times 10 plus method, so 3 and 2 give 32, which shows both arguments
  // arrive in order.
  EXPECT_EQ(number, 32);
  callbacks.get_stream_size(callbacks.user, context, &number);
  EXPECT_EQ(number, 4096);
  result = 0;
  callbacks.restart_stream(callbacks.user, context, &result);
  EXPECT_EQ(result, 1);
  callbacks.close_stream(callbacks.user, context);
  EXPECT_THAT(closed, ElementsAre(&source));
}

TEST_F(MpegPlayerTest, DestroyingThePlayerClosesItsStream) {
  FakeMpegLoader loader;
  auto player = std::make_unique<TMPEGPlayer>(loader, timers_);
  player->LoadDLL();
  player->SetStreamName("song.mp3");
  player->Play();
  loader.log.clear();
  player.reset();
  // Destroying the player closes the open stream before it releases the module.
  EXPECT_THAT(loader.log, ElementsAre("Close", "module released"));
}

}  // namespace
}  // namespace websaver
