// The MPEG player with the real decoder module: tones played into WAV files,
// from a file and through the player's stream events.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "music/mpeg_player.h"
#include "platform/mpeg_module_file.h"
#include "testing/idle_timers.h"
#include "testing/temp_dir.h"

namespace websaver {
namespace {

using testing::TempDir;

// A missing or unreadable file gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class MpegPlayerModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Builds the tone files with the generator named at build time; the single quotes keep the
    // paths whole for the shell.
    const std::string command = std::string("'") + MAKE_TEST_TONES + "' '" + tones_.Path() + "tones'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    player_.SetPathToDLL(MPEGDLL_FOLDER);
    player_.SetUseTimer(true);
    // UseTimer with a non-zero frequency is needed for StartTimer to start PosTimer at all.
    player_.SetTimerFreq(1000);
    player_.LoadDLL();
    player_.OnPlayEnd = [this](TMPEGPlayer&) { ++ends_; };
  }

  std::string Tone(const char* name) const { return tones_.Path() + "tones/" + name; }

  // Plays into `wav` until the player reports the end; the WAV's bytes.
  std::string PlayInto(const std::string& wav) {
    player_.SetOutFilename(wav);
    player_.SetOutputDevice(TOutputDevice::pcmfile);
    player_.Play();
    // Up to 2000 ten-millisecond waits, about 20 seconds, for the end flag.
    for (int tick = 0; tick < 2000 && ends_ == 0; ++tick) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // Each tick checks the end flag and, at the end, calls OnPlayEnd, which counts into ends_.
      player_.TimerTick();
    }
    EXPECT_EQ(ends_, 1);
    EXPECT_FALSE(player_.Playing());
    return ReadAll(wav);
  }

  TempDir tones_;
  MpegModuleFile loader_;
  // The timer is ticked by the test.
  testing::IdleTimers timers_;
  TMPEGPlayer player_{loader_, timers_};
  int ends_ = 0;
};

TEST_F(MpegPlayerModuleTest, PlaysAFileIntoAWavFile) {
  player_.SetStreamName(Tone("stereo44.mp3"));
  player_.Open();
  // The two-second tone's length must come within 30 of 2000.
  EXPECT_NEAR(player_.StreamLength(), 2000, 30);
  const std::string wav = PlayInto(tones_.Path() + "out.wav");
  // Two seconds of 16-bit stereo at 44.1 kHz behind a 44-byte header.
  EXPECT_EQ(wav.size(), 44u + 88200u * 4u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
}

TEST_F(MpegPlayerModuleTest, StreamEventsPlayTheSameSoundAsTheFile) {
  player_.SetStreamName(Tone("mono22.mp3"));
  const std::string from_file = PlayInto(tones_.Path() + "file.wav");
  // Close resets the play count, so the stream's Play is a first play rather than a restart of the
  // file.
  player_.Close();
  ends_ = 0;

  std::FILE* source = nullptr;
  player_.SetFromStream(true);
  player_.OnOpenStream = [&](bool& nonseekable, void*& context) {
    source = std::fopen(Tone("mono22.mp3").c_str(), "rb");
    nonseekable = false;
    // The FILE becomes the context that the module passes back to every other stream event.
    context = source;
  };
  player_.OnReadStream = [](void* context, void* buffer, std::int32_t count, std::int32_t& read, bool& ok) {
    read = static_cast<std::int32_t>(std::fread(buffer, 1, count, static_cast<std::FILE*>(context)));
    ok = !std::ferror(static_cast<std::FILE*>(context));
  };
  player_.OnSeekStream = [](void* context, std::int32_t bytes, std::int32_t origin, std::int32_t& position) {
    auto* file = static_cast<std::FILE*>(context);
    // Maps the module's seek origins to stdio's; the answer is the new offset, or -1 when fseek
    // fails.
    const int whence = origin == MPEGDLL_SEEK_BEGIN ? SEEK_SET : origin == MPEGDLL_SEEK_CURRENT ? SEEK_CUR : SEEK_END;
    position = std::fseek(file, bytes, whence) == 0 ? static_cast<std::int32_t>(std::ftell(file)) : -1;
  };
  player_.OnGetStreamSize = [&](void*, std::int32_t& size) {
    // The size is taken by reading the whole file again.
    size = static_cast<std::int32_t>(ReadAll(Tone("mono22.mp3")).size());
  };
  player_.OnCloseStream = [](void* context) { std::fclose(static_cast<std::FILE*>(context)); };
  player_.Open();
  // Identical WAV bytes show that the stream path decodes exactly as the file path does.
  EXPECT_EQ(PlayInto(tones_.Path() + "stream.wav"), from_file);
  player_.Close();
}

TEST_F(MpegPlayerModuleTest, InputThatIsNotMpegAudioIsAnInputStreamError) {
  // A WAV tone, a missing file and a directory must all fail with code 3.
  for (const std::string& name : {Tone("tone.wav"), tones_.Path() + "missing.mp3", tones_.Path()}) {
    player_.SetStreamName(name);
    try {
      player_.Open();
      ADD_FAILURE() << name << " opened";
    } catch (const TMPEGError& error) {
      EXPECT_EQ(error.ErrorCode, 3) << name;
      EXPECT_STREQ(error.what(), "Input stream error");
    }
    // A failed Open leaves the player closed, so the next SetStreamName needs no Close.
    EXPECT_FALSE(player_.Opened());
  }
}

}  // namespace
}  // namespace websaver
