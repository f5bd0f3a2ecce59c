// The default audio output when it does not let go. With no sound server
// reachable the module plays to ALSA's default device, which a configuration
// of the test's own makes the file plugin piping into a program: one that
// never reads (the device's writes block for ever) or one that reads
// everything and never ends (the device's close waits for it for ever).
// The calls that stop playback return at once all the same, the next
// stream plays, and a process left playing into such a device still exits.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "mpegdll/mpegdll.h"
#include "mpegdll/mpegdll_test_util.h"
#include "testing/run_in_child.h"

namespace websaver::mpegdll::testing {
namespace {

// The module promises about 200 ms for a call that stops playback.
constexpr auto kPromptly = 250ms;

// What the program at the device's end does with the samples.
enum class Reader {
  kNever,        // leaves the pipe unread
  kAllNeverEnds  // reads to the end of the pipe
};

// The descriptors open in this process.
std::set<int> OpenDescriptors() {
  std::set<int> descriptors;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    descriptors.insert(std::stoi(entry.path().filename().string()));
  }
  return descriptors;
}

// The file status flags /proc tells for descriptor `fd` (octal there).
int DescriptorFlags(int fd) {
  std::istringstream info(ReadBytes("/proc/self/fdinfo/" + std::to_string(fd)));
  std::string label;
  while (info >> label) {
    if (label == "flags:") {
      int flags = 0;
      info >> std::oct >> flags;
      return flags;
    }
  }
  return -1;
}

class MpegdllBlockedDeviceTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    SetVariable("PULSE_SERVER", "unix:" + temp_.Path() + "no-server");
  }

  void TearDown() override {
    ModuleTest::TearDown();
    ReleaseDevices();
  }

  // Makes ALSA's default device pipe into a program that reads as `reader`
  // says, and the module play to the default device.
  void UseDevice(Reader reader) {
    // Both linger until SIGUSR1, upon which they read what is left and end.
    // (Ended otherwise, they would fail the device's writes, and ALSA's
    // file plugin asserts on a drop after a failed write.)
    std::string script = "#!/bin/sh\necho $$ >>'" + temp_.Path() + "readers'\n";
    if (reader == Reader::kNever) {
      script += "trap 'kill $!; exec cat >/dev/null' USR1\n";
    } else {
      script += "trap 'kill $! 2>/dev/null; exit' USR1\ncat >/dev/null\n";
    }
    script += "sleep 1000 & wait\n";
    const std::string program = temp_.WriteFile("reader", script);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    // ALSA reads its configuration once, and again only when the files it
    // was named change: a file of each test's own in ALSA_CONFIG_PATH.
    SetVariable(
        "ALSA_CONFIG_PATH",
        temp_.WriteFile("asound.conf", "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"|exec '" +
                                           program + "'\"\n  format raw\n}\n"));
    ASSERT_EQ(SetOutputDevice(MPEGDLL_DEVICE_DEFAULT, nullptr), MPEGDLL_OK);
  }

  // Plays a tone longer than the pipe holds until the device holds it up.
  void PlayUntilBlocked(std::uint8_t* flag) {
    OpenFile(Tone("stereo44.mp3"));
    ASSERT_EQ(Play(0, 0, flag), MPEGDLL_OK);
    ASSERT_TRUE(WaitForPlaybackThreadIn(SYS_write)) << "the device did not hold playback up";
  }

  // Lets the readers read and end, which lets the threads left in their
  // devices go, and waits for those threads to end.
  void ReleaseDevices() {
    std::ifstream readers(temp_.Path() + "readers");
    pid_t pid;
    while (readers >> pid) kill(pid, SIGUSR1);
    EXPECT_TRUE(WaitForNoPlaybackThread());
  }
};

TEST_F(MpegdllBlockedDeviceTest, CallsThatStopPlaybackReturnAtOnce) {
  struct Case {
    const char* call;
    std::function<std::int32_t()> run;
    std::int32_t mode;  // afterwards
  };
  const Case cases[] = {
      {"Stop", [] { return Stop(); }, MPEGDLL_MODE_OPENED},
      {"Close", [] { return Close(); }, MPEGDLL_MODE_CLOSED},
      {"Pause, then Stop", [] { return Pause(0) == MPEGDLL_OK ? Stop() : -1; }, MPEGDLL_MODE_OPENED},
      {"Restart", [] { return Restart(); }, MPEGDLL_MODE_PLAYING},
      {"Play", [] { return Play(0, 0, nullptr); }, MPEGDLL_MODE_PLAYING},
      {"Open",
       [] {
         OpenFile(Tone("mono22.mp3"));
         return LastError();
       },
       MPEGDLL_MODE_OPENED},
      {"deinit", [] { return deinit() == 1 ? MPEGDLL_OK : -1; }, MPEGDLL_MODE_CLOSED},
  };
  std::uint8_t blocked_flag = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    UseDevice(Reader::kNever);
    PlayUntilBlocked(&blocked_flag);
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(c.run(), MPEGDLL_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptly);
    EXPECT_EQ(GetPlayerMode(), c.mode);

    // Another stream plays on a good device.
    OpenFile(Tone("mono22.mp3"));
    ClearFlag(flag_);
    AudioFacts wav = PlayIntoWav();
    EXPECT_EQ(wav.rate, 22050);
    EXPECT_EQ(wav.samples, 44100);
    EXPECT_NEAR(wav.frequency, 1000, 1000 * 0.03);
  }
  Close();
  ReleaseDevices();
  // No thread left behind wrote the flag it was given.
  EXPECT_EQ(FlagValue(blocked_flag), 0);
}

// Set in the environment of the child that plays into the device.
constexpr char kChild[] = "WEBSAVER_TEST_CHILD";

TEST_F(MpegdllBlockedDeviceTest, AProcessLeftPlayingIntoItExits) {
  if (std::getenv(kChild)) {
    // A process that does not end is ended by the alarm, which fails the test.
    alarm(20);
    PlayUntilBlocked(&flag_);
    // As the program ends: with static destructors and the module's.
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  // The child plays into this test's device. It is started afresh, not
  // forked: the module tries the sound server first, and its client library
  // aborts a process forked after it was used.
  UseDevice(Reader::kNever);
  websaver::testing::RunThisTestInAChild({std::string(kChild) + "=1"}, temp_.Path() + "output");
}

TEST_F(MpegdllBlockedDeviceTest, ASlowCloseHoldsNeitherTheEndNorTheNextPlay) {
  UseDevice(Reader::kAllNeverEnds);
  OpenFile(Tone("stereo44.mp3"));
  for (int play = 1; play <= 2; ++play) {
    SCOPED_TRACE(::testing::Message() << "play " << play);
    ClearFlag(flag_);
    auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(Play(0, 500, &flag_), MPEGDLL_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptly);
    EXPECT_TRUE(WaitForFlag(flag_));
    EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_ENDED);
    EXPECT_EQ(GetCurrentPos(), 500);
    // The device is closing, and waits for its reader to end.
    EXPECT_TRUE(WaitForPlaybackThreadIn(SYS_wait4));
  }
  auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(Close(), MPEGDLL_OK);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, kPromptly);
}

TEST_F(MpegdllBlockedDeviceTest, TheDevicesDescriptorsAreCloseOnExec) {
  const std::string tone = ReadBytes(Tone("stereo44.mp3"));
  TestStream stream(tone);
  struct Case {
    const char* device;
    std::function<void()> play;  // until the device is open
  };
  const Case cases[] = {
      {"ALSA's file plugin",
       [&] {
         UseDevice(Reader::kNever);
         PlayUntilBlocked(&flag_);
       }},
      {"a WAV file",
       [&] {
         stream.OpenInModule();
         stream.HoldAt(static_cast<std::int64_t>(tone.size() / 2));
         UseWav();
         ASSERT_EQ(Play(0, 0, &flag_), MPEGDLL_OK);
         ASSERT_TRUE(stream.WaitUntilHeld());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const std::set<int> before = OpenDescriptors();
    c.play();
    std::set<int> opened;
    std::ranges::set_difference(OpenDescriptors(), before, std::inserter(opened, opened.end()));
    EXPECT_FALSE(opened.empty());
    for (int fd : opened) EXPECT_NE(DescriptorFlags(fd) & O_CLOEXEC, 0) << "descriptor " << fd;
    stream.Release();
    Close();
  }
}

}  // namespace
}  // namespace websaver::mpegdll::testing
