// The decoder module through its nineteen entry points, as the MPEG player
// component calls them: files played into WAV files that sox then measures,
// the player modes, the error codes, the output devices and the playback
// thread's priority. Streams are in mpegdll_stream_test.cc.
#include "mpegdll/mpegdll.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <set>
#include <sstream>

#include "mpegdll/mpegdll_test_util.h"
#include "testing/run_in_child.h"

namespace websaver::mpegdll::testing {
namespace {

// The names the module must export, and the only defined dynamic symbols it may have. Both export
// tests compare against this array, so a new entry point needs its name here.
constexpr const char* kEntryPoints[] = {
    "init",        "deinit",          "Open",          "Pause",     "Restart",         "Stop",
    "SetPriority", "SetOutputDevice", "Play",          "Close",     "GetFrequency",    "GetBitrate",
    "GetLayer",    "GetPlayerMode",   "GetCurrentPos", "GetLength", "ResetPlayerMode", "Seek",
    "LastError"};

using MpegdllTest = ModuleTest;

// A mono 44.1 kHz WAV file of `samples` samples drawn from `sample`.
template <typename Generator, typename Distribution>
std::string QuietNoiseWav(Generator& generator, Distribution& sample, std::uint32_t samples) {
  // Writes the low `bytes` bytes of value, least significant first. 44100 with 4 bytes gives 0x44,
  // 0xAC, 0x00, 0x00.
  auto little_endian = [](std::uint32_t value, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xff);
    return text;
  };
  std::string data;
  // The cast to uint16_t keeps a negative draw's two's-complement bits, so -1 is written as FF FF.
  for (std::uint32_t i = 0; i < samples; ++i) data += little_endian(static_cast<std::uint16_t>(sample(generator)), 2);
  // The header is 44 bytes. The RIFF size is 36 plus the data. The fmt chunk gives PCM (1), one
  // channel, 44100 Hz, 88200 bytes per second (44100 times 2), 2-byte blocks and 16 bits.
  return "RIFF" + little_endian(36 + static_cast<std::uint32_t>(data.size()), 4) + "WAVEfmt " + little_endian(16, 4) +
         little_endian(1, 2) + little_endian(1, 2) + little_endian(44100, 4) + little_endian(88200, 4) +
         little_endian(2, 2) + little_endian(16, 2) + "data" +
         little_endian(static_cast<std::uint32_t>(data.size()), 4) + data;
}

// Exports.

TEST(MpegdllExports, AllNineteenByName) {
  // RTLD_NOW resolves all the module's own references at load, so a missing dependency fails here
  // with dlerror's message.
  void* module = dlopen(MPEGDLL_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  // Each name that dlsym cannot find is reported on its own.
  for (const char* name : kEntryPoints) EXPECT_NE(dlsym(module, name), nullptr) << name;
  dlclose(module);
}

TEST(MpegdllExports, NothingElse) {
  // -D reads the dynamic symbol table and --defined-only drops imported symbols. The path is
  // single-quoted for the shell.
  FILE* pipe = popen("nm -D --defined-only '" MPEGDLL_MODULE_PATH "'", "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, type, name;
    // Lines that do not split into three fields are skipped.
    if (fields >> address >> type >> name) exported.insert(name);
  }
  pclose(pipe);
  // Set equality fails on an extra export as well as on a missing one.
  EXPECT_EQ(exported, std::set<std::string>(std::begin(kEntryPoints), std::end(kEntryPoints)));
}

// Playing files.

TEST_F(MpegdllTest, PlaysAStereoFileIntoAWavFile) {
  OpenFile(Tone("stereo44.mp3"));
  ASSERT_EQ(LastError(), MPEGDLL_OK);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);
  AudioFacts wav = PlayIntoWav();
  ASSERT_TRUE(wav.readable);
  EXPECT_EQ(wav.rate, 44100);
  EXPECT_EQ(wav.channels, 2);
  // 88200 samples at 44100 Hz is two seconds, matching the 2000 ms position and length below.
  EXPECT_EQ(wav.samples, 88200);
  // Three percent allows for sox's rough frequency estimate.
  EXPECT_NEAR(wav.frequency, 440, 440 * 0.03);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_ENDED);
  EXPECT_EQ(GetCurrentPos(), 2000);
  EXPECT_EQ(GetLength(), 2000);
}

TEST_F(MpegdllTest, PlaysAMonoFileAt22kHz) {
  OpenFile(Tone("mono22.mp3"));
  ASSERT_EQ(LastError(), MPEGDLL_OK);
  AudioFacts wav = PlayIntoWav();
  EXPECT_EQ(wav.rate, 22050);
  EXPECT_EQ(wav.channels, 1);
  // 44100 samples at 22050 Hz is also two seconds.
  EXPECT_EQ(wav.samples, 44100);
  EXPECT_NEAR(wav.frequency, 1000, 1000 * 0.03);
}

TEST_F(MpegdllTest, PlaysTaggedFiles) {
  for (const char* name : {"id3v2.mp3", "id3v1.mp3"}) {
    SCOPED_TRACE(name);
    OpenFile(Tone(name));
    ASSERT_EQ(LastError(), MPEGDLL_OK);
    EXPECT_EQ(GetLength(), 1000);
    AudioFacts wav = PlayIntoWav();
    // One second of audio, so as many samples as the rate, matching the 1000 ms length.
    EXPECT_EQ(wav.samples, wav.rate);
    // PlayIntoWav waits for the flag to become nonzero, so a flag left set from this pass would
    // end the next wait at once.
    ClearFlag(flag_);
  }
}

TEST_F(MpegdllTest, PlaysAFileBehindAHugeTagPromptly) {
  auto begin = std::chrono::steady_clock::now();
  OpenFile(Tone("huge_tag.mp3"));
  ASSERT_EQ(LastError(), MPEGDLL_OK);
  // Open must return within two seconds despite the tag before the audio.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
  EXPECT_EQ(PlayIntoWav().samples, 88200);
}

TEST_F(MpegdllTest, CountsTheLengthOfAFileWithoutInfoTag) {
  OpenFile(Tone("no_info.mp3"));
  ASSERT_EQ(LastError(), MPEGDLL_OK);
  std::int32_t length = GetLength();
  AudioFacts wav = PlayIntoWav();
  // Integer milliseconds of what was played; for example, 88200 samples at 44100 Hz would give
  // 2000.
  EXPECT_EQ(length, wav.samples * 1000 / wav.rate);
  EXPECT_NEAR(wav.frequency, 440, 440 * 0.03);
}

TEST_F(MpegdllTest, ReportsTheStreamsFormat) {
  struct Case {
    const char* name;
    std::int32_t frequency, bitrate, layer;
  };
  // Bitrates are in kbit/s and layer is the MPEG layer number.
  for (Case c :
       {Case{"stereo44.mp3", 44100, 128, 3}, Case{"mono22.mp3", 22050, 64, 3}, Case{"layer2.mp2", 44100, 192, 2}}) {
    SCOPED_TRACE(c.name);
    OpenFile(Tone(c.name));
    ASSERT_EQ(LastError(), MPEGDLL_OK);
    EXPECT_EQ(GetFrequency(), c.frequency);
    EXPECT_EQ(GetBitrate(), c.bitrate);
    EXPECT_EQ(GetLayer(), c.layer);
    // Reading these getters on an open stream leaves LastError at OK.
    EXPECT_EQ(LastError(), MPEGDLL_OK);
  }
}

TEST_F(MpegdllTest, PlaysLayerTwo) {
  OpenFile(Tone("layer2.mp2"));
  ASSERT_EQ(LastError(), MPEGDLL_OK);
  EXPECT_NEAR(PlayIntoWav().frequency, 440, 440 * 0.03);
}

// Start and end positions.

TEST_F(MpegdllTest, PlaysFromTheStartToTheEndPosition) {
  OpenFile(Tone("stereo44.mp3"));
  // 500 to 1500 ms is one second, so 44100 samples at 44.1 kHz.
  AudioFacts wav = PlayIntoWav(500, 1500);
  EXPECT_EQ(wav.samples, 44100);
  EXPECT_NEAR(wav.frequency, 440, 440 * 0.03);
  // The position stops at the end position, not at the file's end.
  EXPECT_EQ(GetCurrentPos(), 1500);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_ENDED);
}

TEST_F(MpegdllTest, EndPositionRules) {
  struct Case {
    std::int32_t start_ms, end_ms;
    std::int64_t samples;
  };
  const Case cases[] = {
      {0, 0, 88200},        // 0: to the end
      {0, -1, 88200},       // negative: to the end
      {1000, 5000, 44100},  // past the end: to the end
      {-300, 500, 22050},   // a negative start is the start
      {1500, 1500, 0},      // an end at the start: nothing
      {1500, 1000, 0},      // an end before the start: nothing
      {2000, 0, 0},         // a start at the end: nothing
      {9000, 0, 0},         // a start past the end: nothing
  };
  // One Open serves all cases; each Play starts from the ENDED mode the previous case left.
  OpenFile(Tone("stereo44.mp3"));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Play(" << c.start_ms << ", " << c.end_ms << ")");
    ClearFlag(flag_);
    // Cases that play nothing must still set the flag, since PlayIntoWav waits for it.
    EXPECT_EQ(PlayIntoWav(c.start_ms, c.end_ms).samples, c.samples);
    EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_ENDED);
  }
}

// Restart, stop, seek and the modes around the end.

TEST_F(MpegdllTest, RestartPlaysTheLastRangeAgain) {
  OpenFile(Tone("stereo44.mp3"));
  // From 1000 ms to the end: one second, 44100 samples.
  EXPECT_EQ(PlayIntoWav(1000, 0).samples, 44100);
  // Removing the WAV ensures that Measure below reads only a file written by Restart.
  std::remove(Wav().c_str());
  ClearFlag(flag_);
  // Restart replays the same range, 1000 ms to the end, so again 44100 samples and a final
  // position of 2000.
  EXPECT_EQ(Restart(), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
  EXPECT_EQ(Measure(Wav()).samples, 44100);
  EXPECT_EQ(GetCurrentPos(), 2000);
}

TEST_F(MpegdllTest, RestartLeavesTheFlagToTheCaller) {
  OpenFile(Tone("mono22.mp3"));
  PlayIntoWav();
  EXPECT_EQ(Restart(), MPEGDLL_OK);
  EXPECT_NE(FlagValue(flag_), 0);  // still set: the module never clears it
  // The replay still runs to its end even though the flag was already set when it began.
  EXPECT_TRUE(WaitForMode(MPEGDLL_MODE_ENDED));
}

TEST_F(MpegdllTest, StopAfterTheEndOpensAgain) {
  OpenFile(Tone("stereo44.mp3"));
  PlayIntoWav();
  EXPECT_EQ(Stop(), MPEGDLL_OK);
  // Stop from ENDED returns to OPENED but keeps the position at 2000; the full play below still
  // yields all 88200 samples.
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);
  EXPECT_EQ(GetCurrentPos(), 2000);
  ClearFlag(flag_);
  EXPECT_EQ(PlayIntoWav().samples, 88200);
}

TEST_F(MpegdllTest, ResetPlayerModeOpensAnEndedStream) {
  OpenFile(Tone("stereo44.mp3"));
  // On a stream that is already OPENED, ResetPlayerMode also succeeds.
  EXPECT_EQ(ResetPlayerMode(), MPEGDLL_OK);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);
  PlayIntoWav();
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_ENDED);
  EXPECT_EQ(ResetPlayerMode(), MPEGDLL_OK);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);
}

TEST_F(MpegdllTest, ModesThroughALifetime) {
  // After SetUp's init and before any Open, the mode is CLOSED.
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_CLOSED);
  OpenFile(Tone("stereo44.mp3"));
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);
  PlayIntoWav();
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_ENDED);
  EXPECT_EQ(Close(), MPEGDLL_OK);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_CLOSED);
  EXPECT_EQ(LastError(), MPEGDLL_OK);
}

TEST_F(MpegdllTest, SeekMovesTheStoppedPosition) {
  OpenFile(Tone("stereo44.mp3"));
  EXPECT_EQ(Seek(1500), MPEGDLL_OK);
  EXPECT_EQ(GetCurrentPos(), 1500);
  // Seek clamps: below 0 goes to 0, and past the length goes to the 2000 ms end.
  EXPECT_EQ(Seek(-20), MPEGDLL_OK);
  EXPECT_EQ(GetCurrentPos(), 0);
  EXPECT_EQ(Seek(99000), MPEGDLL_OK);
  EXPECT_EQ(GetCurrentPos(), 2000);
  PlayIntoWav();
  // A seek in ENDED mode puts the stream back to OPENED.
  EXPECT_EQ(Seek(700), MPEGDLL_OK);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);
  EXPECT_EQ(GetCurrentPos(), 700);
}

TEST_F(MpegdllTest, CloseAfterTheEndAndOpenAgain) {
  OpenFile(Tone("stereo44.mp3"));
  PlayIntoWav();
  EXPECT_EQ(Close(), MPEGDLL_OK);
  // A second Close with no stream still returns OK.
  EXPECT_EQ(Close(), MPEGDLL_OK);
  OpenFile(Tone("mono22.mp3"));
  // The flag is still set from the first file's play.
  ClearFlag(flag_);
  EXPECT_EQ(PlayIntoWav().rate, 22050);
}

TEST_F(MpegdllTest, DeinitClosesTheStream) {
  OpenFile(Tone("stereo44.mp3"));
  // Only the low byte of init and deinit is checked; it must be 1.
  EXPECT_EQ(deinit() & 0xff, 1);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_CLOSED);
  // After deinit the module can be initialised again and opens files as before.
  EXPECT_EQ(init() & 0xff, 1);
  OpenFile(Tone("stereo44.mp3"));
  EXPECT_EQ(LastError(), MPEGDLL_OK);
}

// Errors.

TEST_F(MpegdllTest, CallsThatDoNotFitTheModeWithoutAStream) {
  // Play with no stream is a mode error, and LastError records it.
  EXPECT_EQ(Play(0, 0, &flag_), MPEGDLL_ERROR_MODE);
  EXPECT_EQ(LastError(), MPEGDLL_ERROR_MODE);
  struct Case {
    const char* call;
    std::int32_t (*run)();
  };
  const Case cases[] = {
      {"Pause(0)", [] { return Pause(0); }},
      {"Pause(1)", [] { return Pause(1); }},
      {"Restart", [] { return Restart(); }},
      {"Stop", [] { return Stop(); }},
      {"Seek", [] { return Seek(10); }},
      {"ResetPlayerMode", [] { return ResetPlayerMode(); }},
      {"GetFrequency", [] { return GetFrequency(); }},
      {"GetBitrate", [] { return GetBitrate(); }},
      {"GetLayer", [] { return GetLayer(); }},
      {"GetCurrentPos", [] { return GetCurrentPos(); }},
      {"GetLength", [] { return GetLength(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // init is repeated before every case; the mode errors that follow show it opens no stream.
    init();
    // Getters answer 0 instead of an error code but still record the mode error; the other calls
    // return it.
    EXPECT_EQ(c.run(), std::string(c.call).starts_with("Get") ? 0 : MPEGDLL_ERROR_MODE);
    EXPECT_EQ(LastError(), MPEGDLL_ERROR_MODE);
  }
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_CLOSED);
  EXPECT_EQ(LastError(), MPEGDLL_OK);
  EXPECT_EQ(Close(), MPEGDLL_OK);
  // None of the refused calls set the flag.
  EXPECT_EQ(FlagValue(flag_), 0);
}

TEST_F(MpegdllTest, CallsThatDoNotFitTheModeOfAnOpenStream) {
  OpenFile(Tone("stereo44.mp3"));
  // Pause in either direction is refused while the stream is OPENED and not playing.
  EXPECT_EQ(Pause(0), MPEGDLL_ERROR_MODE);
  EXPECT_EQ(Pause(1), MPEGDLL_ERROR_MODE);
  EXPECT_EQ(Stop(), MPEGDLL_ERROR_MODE);
  EXPECT_EQ(Restart(), MPEGDLL_ERROR_MODE);  // never played
  PlayIntoWav();
  EXPECT_EQ(Pause(0), MPEGDLL_ERROR_MODE);  // ended
  EXPECT_EQ(Pause(1), MPEGDLL_ERROR_MODE);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_ENDED);
}

TEST_F(MpegdllTest, InputThatIsNotPlayable) {
  std::string stereo = ReadBytes(Tone("stereo44.mp3"));
  // 64 KiB from a fixed seed, so every run feeds the same bytes.
  std::string random(64 * 1024, '\0');
  std::mt19937 generator(20240601);
  for (char& byte : random) byte = static_cast<char>(generator());
  // An ID3v2 header that announces 200 MiB of tag, and 1 KiB of it.
  std::string tag_header = std::string("ID3\x04\x00\x00\x64\x00\x00\x00", 10) + std::string(1024, '\0');

  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"a missing file", temp_.Path() + "missing.mp3"},
      {"a folder", temp_.MakeFolder("folder.mp3")},
      {"zero bytes", temp_.WriteFile("empty.mp3", "")},
      {"a text file", temp_.WriteFile("text.mp3", "This is not music.\n")},
      {"a WAV file", temp_.WriteFile("tone.mp3", ReadBytes(Tone("tone.wav")))},
      {"random bytes", temp_.WriteFile("random.mp3", random)},
      {"bytes of 0xFF", temp_.WriteFile("ff.mp3", std::string(64 * 1024, '\xff'))},
      {"a huge tag's start", temp_.WriteFile("tag.mp3", tag_header)},
      {"the Info frame only", temp_.WriteFile("info.mp3", stereo.substr(0, 300))},
      {"an empty name", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto begin = std::chrono::steady_clock::now();
    OpenFile(c.path);
    EXPECT_EQ(LastError(), MPEGDLL_ERROR_INPUT);
    // Each refusal must come within a second, including the tag that announces far more bytes than
    // the file holds.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 1s);
    EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_CLOSED);
  }
  // A null name through the raw Open is refused the same way.
  Open(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(LastError(), MPEGDLL_ERROR_INPUT);
}

// 16-bit PCM close to silence is full of bytes 0xFF and 0x00, which is
// where MPEG frame headers hide; none of it may pass for MPEG audio.
TEST_F(MpegdllTest, WavFilesOfQuietNoiseAreNotMpegAudio) {
  // seed % 8 gives k from 0 to 7 and draws lie in ±2^k; seed 3, for example, draws from -8 to 8.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> sample(-(1 << (seed % 8)), 1 << (seed % 8));
    // One second of mono noise: 44100 samples, 88200 data bytes.
    std::string wav = QuietNoiseWav(generator, sample, 44100);
    OpenFile(temp_.WriteFile("noise.mp3", wav));
    EXPECT_EQ(LastError(), MPEGDLL_ERROR_INPUT);
    // Even without the WAV header that gives them away, as raw PCM.
    OpenFile(temp_.WriteFile("noise.pcm", wav.substr(44)));
    EXPECT_EQ(LastError(), MPEGDLL_ERROR_INPUT);
  }
}

TEST_F(MpegdllTest, AnUnreadableFileIsAnInputError) {
  std::string path = temp_.WriteFile("locked.mp3", ReadBytes(Tone("stereo44.mp3")));
  // Mode 0 takes every permission away from the file.
  chmod(path.c_str(), 0);
  // Root reads any file, so the module tries as another user.
  int error = websaver::testing::RunInChild([&] {
    // When privileges cannot be dropped, the child returns 100 instead of the module's error code.
    if (!websaver::testing::DropRootPrivileges()) return 100;
    OpenFile(path);
    return static_cast<int>(LastError());
  });
  EXPECT_EQ(error, MPEGDLL_ERROR_INPUT);
}

TEST_F(MpegdllTest, AFailedOpenClosesTheStreamBefore) {
  OpenFile(Tone("stereo44.mp3"));
  // A failed Open also closes the stream that was open before it.
  OpenFile(temp_.Path() + "missing.mp3");
  EXPECT_EQ(LastError(), MPEGDLL_ERROR_INPUT);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_CLOSED);
}

TEST_F(MpegdllTest, OutputDeviceErrors) {
  // Device 1 is refused whatever the name; the WAV-file device needs a name that is neither empty
  // nor null.
  EXPECT_EQ(SetOutputDevice(1, "x.wav"), MPEGDLL_ERROR_OUTPUT);
  EXPECT_EQ(SetOutputDevice(MPEGDLL_DEVICE_WAV_FILE, ""), MPEGDLL_ERROR_OUTPUT);
  EXPECT_EQ(SetOutputDevice(MPEGDLL_DEVICE_WAV_FILE, nullptr), MPEGDLL_ERROR_OUTPUT);
  EXPECT_EQ(LastError(), MPEGDLL_ERROR_OUTPUT);

  // A WAV file that cannot be made.
  OpenFile(Tone("stereo44.mp3"));
  std::string unmakeable = temp_.Path() + "no/such/folder/out.wav";
  // The setting is accepted although the folder is missing. The failure comes at Play, when the
  // file must be made, and the stream stays OPENED.
  ASSERT_EQ(SetOutputDevice(MPEGDLL_DEVICE_WAV_FILE, unmakeable.c_str()), MPEGDLL_OK);
  EXPECT_EQ(Play(0, 0, &flag_), MPEGDLL_ERROR_OUTPUT);
  EXPECT_EQ(LastError(), MPEGDLL_ERROR_OUTPUT);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);

  // A refused setting leaves the one before.
  EXPECT_EQ(SetOutputDevice(7, Wav().c_str()), MPEGDLL_ERROR_OUTPUT);
  // Play still fails on the unmakeable path, so that path stayed in force after device 7 was
  // refused.
  EXPECT_EQ(Play(0, 0, &flag_), MPEGDLL_ERROR_OUTPUT);
  // The pause gives a playback thread time to set the flag if one had started.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(FlagValue(flag_), 0);
}

TEST_F(MpegdllTest, AFileThatCannotBeWrittenEndsPlayback) {
  // Every write to /dev/full fails as on a full disk.
  OpenFile(Tone("stereo44.mp3"));
  ASSERT_EQ(SetOutputDevice(MPEGDLL_DEVICE_WAV_FILE, "/dev/full"), MPEGDLL_OK);
  // Play itself succeeds. The write failures come later on the playback thread, which still ends
  // playback, sets the flag and leaves ENDED.
  ASSERT_EQ(Play(0, 0, &flag_), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_ENDED);
  EXPECT_EQ(Close(), MPEGDLL_OK);
}

// The default audio output.

TEST_F(MpegdllTest, DefaultDeviceWithoutASoundServer) {
  // Points at a socket path in the temp folder that nothing listens on; TearDown restores the
  // variable.
  SetVariable("PULSE_SERVER", "unix:" + temp_.Path() + "no-server");
  OpenFile(Tone("stereo44.mp3"));
  ASSERT_EQ(SetOutputDevice(MPEGDLL_DEVICE_DEFAULT, nullptr), MPEGDLL_OK);
  // Only 300 ms, so a machine with a working device finishes quickly.
  std::int32_t result = Play(0, 300, &flag_);
  if (result == MPEGDLL_OK) {
    // An ALSA device of this machine took it.
    EXPECT_TRUE(WaitForFlag(flag_));
  } else {
    EXPECT_EQ(result, MPEGDLL_ERROR_OUTPUT);
    // A refused device leaves the stream OPENED, as with a WAV file that cannot be made.
    EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);
  }
}

}  // namespace
}  // namespace websaver::mpegdll::testing
