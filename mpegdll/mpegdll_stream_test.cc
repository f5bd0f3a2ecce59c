// The decoder module reading streams through the six callbacks, and the
// calls that act on playback while it runs: a TestStream can hold a read
// until the test lets it go, so the test knows where playback stands.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <random>

#include "mpegdll/mpegdll.h"
#include "mpegdll/mpegdll_test_util.h"

namespace websaver::mpegdll::testing {
namespace {

// Extends ModuleTest with the 2000 ms, 44100 Hz test tone held in memory. tone_ must stay declared
// before middle_, because members are initialised in declaration order and middle_ is computed
// from tone_.
class MpegdllStreamTest : public ModuleTest {
 protected:
  // What playing the test tone `name` from its file writes into Wav().
  std::string PlayedFromFile(const char* name) {
    // Builds the reference output that stream tests compare with, byte for byte. Closing and
    // clearing the flag afterwards leaves the module closed and flag_ at zero, so the caller's own
    // WaitForFlag cannot be satisfied by this run.
    OpenFile(Tone(name));
    EXPECT_EQ(LastError(), MPEGDLL_OK);
    PlayIntoWav();
    Close();
    ClearFlag(flag_);
    return ReadBytes(Wav());
  }

  // Opens `stream` and plays it into Wav() with `flag`; returns once a read
  // in the middle of the stream is held.
  void PlayUntilHeld(TestStream& stream, std::uint8_t* flag) {
    stream.OpenInModule();
    // The hold is armed before Play, so the playback thread cannot read past the middle before the
    // test is ready.
    stream.HoldAt(middle_);
    UseWav();
    ASSERT_EQ(Play(0, 0, flag), 0);
    // On success the playback thread is parked inside the read at middle_, so the current position
    // lies strictly between 0 and 2000.
    ASSERT_TRUE(stream.WaitUntilHeld());
  }

  const std::string tone_ = ReadBytes(Tone("stereo44.mp3"));
  // This is a byte offset, not a time: half of 2000 ms only roughly, since headers and frame sizes
  // need not split evenly.
  const std::int64_t middle_ = static_cast<std::int64_t>(tone_.size() / 2);
};

TEST_F(MpegdllStreamTest, ASeekableStreamPlaysAsItsFileDoes) {
  std::string expected = PlayedFromFile("stereo44.mp3");
  TestStream stream(tone_);
  stream.OpenInModule();
  ASSERT_EQ(LastError(), MPEGDLL_OK);
  EXPECT_EQ(GetLength(), 2000);
  EXPECT_EQ(GetFrequency(), 44100);
  PlayIntoWav();
  EXPECT_EQ(ReadBytes(Wav()), expected);
  EXPECT_EQ(Close(), MPEGDLL_OK);
  // A seekable stream is opened and closed once each, and never asked to restart through its
  // callback.
  EXPECT_EQ(stream.opens(), 1);
  EXPECT_EQ(stream.closes(), 1);
  EXPECT_EQ(stream.restarts(), 0);
  EXPECT_TRUE(stream.CallsWereOrderly());
}

TEST_F(MpegdllStreamTest, ANonSeekableStreamPlaysAsItsFileDoes) {
  std::string expected = PlayedFromFile("stereo44.mp3");
  TestStream stream(tone_);
  stream.nonseekable = true;
  stream.OpenInModule();
  ASSERT_EQ(LastError(), MPEGDLL_OK);
  EXPECT_EQ(GetLength(), 2000);
  PlayIntoWav();
  EXPECT_EQ(ReadBytes(Wav()), expected);
  Close();
  // The module never calls seek on a stream marked non-seekable.
  EXPECT_EQ(stream.seeks(), 0);
  EXPECT_EQ(stream.closes(), 1);
  EXPECT_TRUE(stream.CallsWereOrderly());
}

TEST_F(MpegdllStreamTest, ANonSeekableStreamWithoutInfoTagIsMeasuredByItsSize) {
  TestStream stream(ReadBytes(Tone("no_info.mp3")));
  stream.nonseekable = true;
  stream.OpenInModule();
  ASSERT_EQ(LastError(), MPEGDLL_OK);
  // Without an info tag the length is estimated from the byte count, so up to 100 ms of error is
  // accepted.
  EXPECT_NEAR(GetLength(), 1000, 100);
}

TEST_F(MpegdllStreamTest, ANonSeekableStreamStartsLaterByDecoding) {
  TestStream stream(tone_);
  stream.nonseekable = true;
  stream.OpenInModule();
  // 500 to 1500 ms is 1000 ms, which at 44100 Hz is exactly 44100 samples. The start is reached by
  // decoding forward, so restarts() stays 0.
  AudioFacts wav = PlayIntoWav(500, 1500);
  EXPECT_EQ(wav.samples, 44100);
  EXPECT_NEAR(wav.frequency, 440, 440 * 0.03);
  EXPECT_EQ(stream.restarts(), 0);
}

TEST_F(MpegdllStreamTest, ANonSeekableStreamCannotSeek) {
  TestStream stream(tone_);
  stream.nonseekable = true;
  stream.OpenInModule();
  EXPECT_EQ(Seek(500), MPEGDLL_ERROR_NOT_SEEKABLE);
  EXPECT_EQ(LastError(), MPEGDLL_ERROR_NOT_SEEKABLE);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);
}

TEST_F(MpegdllStreamTest, ANonSeekableStreamRestartsThroughItsCallback) {
  TestStream stream(tone_);
  stream.nonseekable = true;
  stream.OpenInModule();
  PlayIntoWav();
  std::string first = ReadBytes(Wav());
  ClearFlag(flag_);
  EXPECT_EQ(Restart(), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
  EXPECT_EQ(ReadBytes(Wav()), first);
  EXPECT_EQ(stream.restarts(), 1);
  // Play from the start again goes back the same way.
  ClearFlag(flag_);
  PlayIntoWav();
  // Play from position 0 counts as a second restart, just as Restart() did.
  EXPECT_EQ(stream.restarts(), 2);
  EXPECT_TRUE(stream.CallsWereOrderly());
}

TEST_F(MpegdllStreamTest, ANonSeekableStreamThatCannotRestart) {
  TestStream stream(tone_);
  stream.nonseekable = true;
  stream.restart_answer = false;
  stream.OpenInModule();
  PlayIntoWav();
  EXPECT_EQ(Restart(), MPEGDLL_ERROR_NOT_SEEKABLE);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);
  // With the restart callback refusing, both Restart and Play from 0 fail, and the mode stays
  // OPENED.
  EXPECT_EQ(Play(0, 0, &flag_), MPEGDLL_ERROR_NOT_SEEKABLE);
  // Further on is still possible.
  ClearFlag(flag_);
  EXPECT_EQ(Play(2500, 0, &flag_), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
}

TEST_F(MpegdllStreamTest, ASeekableStreamRestartsBySeeking) {
  TestStream stream(tone_);
  stream.OpenInModule();
  PlayIntoWav();
  ClearFlag(flag_);
  EXPECT_EQ(Restart(), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
  EXPECT_EQ(stream.restarts(), 0);
  EXPECT_GT(stream.seeks(), 0);
}

TEST_F(MpegdllStreamTest, CallbacksRunOneAtATimeOnThePlaybackThread) {
  TestStream stream(tone_);
  stream.OpenInModule();
  // Open reads on the calling thread to find the first frame. Playback must not read there again.
  EXPECT_GT(stream.reads_on_test_thread(), 0);  // Open reads the first frame
  int during_open = stream.reads_on_test_thread();
  PlayIntoWav();
  EXPECT_EQ(stream.reads_on_test_thread(), during_open);
  EXPECT_GT(stream.reads_elsewhere(), 0);
  Close();
  EXPECT_TRUE(stream.CallsWereOrderly());
}

TEST_F(MpegdllStreamTest, StreamsThatCannotBePlayed) {
  std::string random(16 * 1024, '\0');
  std::mt19937 generator(7);
  // A fixed seed gives the same random bytes on every run, so failures can be reproduced.
  for (char& byte : random) byte = static_cast<char>(generator());
  struct Case {
    const char* what;
    std::string bytes;
    void (*set_up)(TestStream&);
  };
  // Every case must fail with ERROR_INPUT and leave the module CLOSED. The stream must still be
  // closed exactly once, even though opening failed.
  const Case cases[] = {
      {"no read callback", tone_, [](TestStream& s) { s.with_read = false; }},
      {"reads that fail", tone_, [](TestStream& s) { s.FailReadsFrom(0); }},
      {"non-seekable reads that fail", tone_,
       [](TestStream& s) {
         s.nonseekable = true;
         s.FailReadsFrom(0);
       }},
      {"reads that claim too much", tone_, [](TestStream& s) { s.overstate_reads = true; }},
      {"no bytes", "", [](TestStream&) {}},
      {"random bytes", random, [](TestStream&) {}},
      {"random bytes, non-seekable", random, [](TestStream& s) { s.nonseekable = true; }},
      {"a WAV file", ReadBytes(Tone("tone.wav")), [](TestStream& s) { s.nonseekable = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestStream stream(c.bytes);
    c.set_up(stream);
    stream.OpenInModule();
    EXPECT_EQ(LastError(), MPEGDLL_ERROR_INPUT);
    EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_CLOSED);
    EXPECT_EQ(stream.opens(), 1);
    EXPECT_EQ(stream.closes(), 1);
    EXPECT_TRUE(stream.CallsWereOrderly());
  }
  // All callbacks null, with no TestStream involved, is rejected the same way.
  Open(nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(LastError(), MPEGDLL_ERROR_INPUT);
}

TEST_F(MpegdllStreamTest, AReadFailingHalfWayEndsPlayback) {
  TestStream stream(tone_);
  stream.OpenInModule();
  ASSERT_EQ(LastError(), MPEGDLL_OK);
  // Failing is armed only after Open, so the header reads succeed and playback starts.
  stream.FailReadsFrom(middle_);
  AudioFacts wav = PlayIntoWav();
  EXPECT_GT(wav.samples, 0);
  // 88200 samples is the whole 2 s at 44100 Hz, so any count below it means playback stopped
  // early.
  EXPECT_LT(wav.samples, 88200);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_ENDED);
}

// Calls while playback runs.

TEST_F(MpegdllStreamTest, PauseHoldsPlaybackUntilResumed) {
  std::string expected = PlayedFromFile("stereo44.mp3");
  TestStream stream(tone_);
  ASSERT_NO_FATAL_FAILURE(PlayUntilHeld(stream, &flag_));
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_PLAYING);
  EXPECT_GT(GetCurrentPos(), 0);
  EXPECT_LT(GetCurrentPos(), 2000);

  EXPECT_EQ(Pause(0), MPEGDLL_OK);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_PAUSED);
  // A second Pause(0) on an already paused player still reports success.
  EXPECT_EQ(Pause(0), MPEGDLL_OK);
  stream.Release();
  // The released read completes during this sleep, so the snapshot that follows measures only the
  // paused state.
  std::this_thread::sleep_for(200ms);
  int reads = stream.reads();
  std::int32_t position = GetCurrentPos();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(stream.reads(), reads);
  EXPECT_EQ(GetCurrentPos(), position);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_PAUSED);
  EXPECT_EQ(FlagValue(flag_), 0);

  EXPECT_EQ(Pause(1), MPEGDLL_OK);
  EXPECT_EQ(Pause(1), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_ENDED);
  EXPECT_EQ(ReadBytes(Wav()), expected);
}

TEST_F(MpegdllStreamTest, StopWaitsForTheReadAndLeavesTheFlag) {
  std::string expected = PlayedFromFile("stereo44.mp3");
  TestStream stream(tone_);
  ASSERT_NO_FATAL_FAILURE(PlayUntilHeld(stream, &flag_));
  // The read is still held when Stop is called, so Stop has to wait about 50 ms for it to return.
  stream.ReleaseLater(50ms);
  EXPECT_EQ(Stop(), MPEGDLL_OK);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);
  int reads = stream.reads();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(stream.reads(), reads);
  EXPECT_EQ(FlagValue(flag_), 0);
  // The WAV file is complete, with what was played up to the stop.
  AudioFacts wav = Measure(Wav());
  ASSERT_TRUE(wav.readable);
  EXPECT_GT(wav.samples, 0);
  EXPECT_LT(wav.samples, 88200);
  // Position and WAV length agree. For example, 22050 samples written means 22050 * 1000 / 44100 =
  // 500 ms.
  EXPECT_EQ(GetCurrentPos(), wav.samples * 1000 / 44100);

  PlayIntoWav();
  // After a stop, playing from 0 reproduces the full reference output.
  EXPECT_EQ(ReadBytes(Wav()), expected);
}

TEST_F(MpegdllStreamTest, CloseWhilePlayingNeverWritesTheFlag) {
  auto flag = std::make_unique<std::uint8_t>(0);
  TestStream stream(tone_);
  // The flag lives on the heap and is freed right after Close, so a thread writing it later would
  // be touching freed memory.
  ASSERT_NO_FATAL_FAILURE(PlayUntilHeld(stream, flag.get()));
  stream.ReleaseLater(50ms);
  EXPECT_EQ(Close(), MPEGDLL_OK);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_CLOSED);
  EXPECT_EQ(stream.closes(), 1);
  EXPECT_EQ(FlagValue(*flag), 0);
  flag.reset();
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(stream.CallsWereOrderly());
}

TEST_F(MpegdllStreamTest, OpeningAnotherStreamWhilePlayingNeverWritesTheFlag) {
  TestStream stream(tone_);
  ASSERT_NO_FATAL_FAILURE(PlayUntilHeld(stream, &flag_));
  stream.ReleaseLater(50ms);
  OpenFile(Tone("mono22.mp3"));
  EXPECT_EQ(LastError(), MPEGDLL_OK);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_OPENED);
  EXPECT_EQ(stream.closes(), 1);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(FlagValue(flag_), 0);
}

TEST_F(MpegdllStreamTest, PlayWhilePlayingStartsAnewWithTheNewFlag) {
  std::string expected = PlayedFromFile("stereo44.mp3");
  TestStream stream(tone_);
  std::uint8_t first_flag = 0;
  ASSERT_NO_FATAL_FAILURE(PlayUntilHeld(stream, &first_flag));
  stream.ReleaseLater(50ms);
  ASSERT_EQ(Play(0, 0, &flag_), 0);
  EXPECT_TRUE(WaitForFlag(flag_));
  // The replaced play never reports its end into its own flag.
  EXPECT_EQ(FlagValue(first_flag), 0);
  EXPECT_EQ(ReadBytes(Wav()), expected);
}

TEST_F(MpegdllStreamTest, RestartWhilePlayingPlaysFromTheStart) {
  std::string expected = PlayedFromFile("stereo44.mp3");
  TestStream stream(tone_);
  // Non-seekable, so the restart has to go through the callback, and restarts() is 1.
  stream.nonseekable = true;
  ASSERT_NO_FATAL_FAILURE(PlayUntilHeld(stream, &flag_));
  stream.ReleaseLater(50ms);
  EXPECT_EQ(Restart(), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
  EXPECT_EQ(stream.restarts(), 1);
  EXPECT_EQ(ReadBytes(Wav()), expected);
}

TEST_F(MpegdllStreamTest, SeekWhilePlayingGoesOnFromThere) {
  TestStream stream(tone_);
  ASSERT_NO_FATAL_FAILURE(PlayUntilHeld(stream, &flag_));
  std::int32_t played = GetCurrentPos();
  EXPECT_EQ(Seek(500), MPEGDLL_OK);
  EXPECT_EQ(GetCurrentPos(), 500);
  stream.Release();
  EXPECT_TRUE(WaitForFlag(flag_));
  EXPECT_EQ(GetCurrentPos(), 2000);
  // What was played before the seek (and the frame being read then), then
  // 500 ms to the end.
  AudioFacts wav = Measure(Wav());
  // For example, with 1000 ms played before the seek: 44100 samples, plus 66150 for the 1500 ms
  // from 500 to the end, within 50. The upper bound adds two 1152-sample frames for the frame
  // being read at the seek.
  EXPECT_GE(wav.samples, played * 441 / 10 + 66150 - 50);
  EXPECT_LE(wav.samples, played * 441 / 10 + 66150 + 2 * 1152 + 50);
}

TEST_F(MpegdllStreamTest, ASeekRightAfterPlayIsNotLost) {
  TestStream stream(tone_);
  stream.OpenInModule();
  // Holding the very first read means the Seek below arrives before any audio is decoded.
  stream.HoldAt(0);
  UseWav();
  ASSERT_EQ(Play(0, 0, &flag_), 0);
  EXPECT_EQ(Seek(1500), MPEGDLL_OK);
  ASSERT_TRUE(stream.WaitUntilHeld());
  stream.Release();
  EXPECT_TRUE(WaitForFlag(flag_));
  // At most the block being read when the seek came, then the last 500 ms.
  AudioFacts wav = Measure(Wav());
  EXPECT_GE(wav.samples, 22050);
  // 22050 samples is the last 500 ms. At most one 1152-sample frame from before the seek may
  // precede it.
  EXPECT_LE(wav.samples, 22050 + 1152);
}

TEST_F(MpegdllStreamTest, SeekWhilePausedWaitsForTheResume) {
  TestStream stream(tone_);
  ASSERT_NO_FATAL_FAILURE(PlayUntilHeld(stream, &flag_));
  EXPECT_EQ(Pause(0), MPEGDLL_OK);
  stream.Release();
  std::this_thread::sleep_for(200ms);
  // Milliseconds become samples at 44.1 per ms, for example 800 ms to 35280 samples.
  std::int64_t played = GetCurrentPos() * std::int64_t{441} / 10;
  EXPECT_EQ(Seek(1500), MPEGDLL_OK);
  EXPECT_EQ(GetCurrentPos(), 1500);
  EXPECT_EQ(GetPlayerMode(), MPEGDLL_MODE_PAUSED);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(GetCurrentPos(), 1500);
  EXPECT_EQ(Pause(1), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
  // What played before the pause, plus 22050 samples for the 500 ms from 1500 to the end.
  EXPECT_NEAR(Measure(Wav()).samples, played + 22050, 50);
}

TEST_F(MpegdllStreamTest, SetPriorityMapsLevelsOntoThePlaybackThreadsNice) {
  errno = 0;
  // On Linux, getpriority with a thread id reads that thread's nice value. errno is cleared first
  // because -1 is also a valid result.
  const int base = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  ASSERT_EQ(errno, 0);
  auto expect_nice = [&](int level, int wanted) {
    // Each level step moves nice by 5, clamped to the kernel range -20..19. For example, -15 gives
    // base+75, which clamps to 19.
    wanted = std::clamp(wanted, -20, 19);
    SCOPED_TRACE(::testing::Message() << "level " << level);
    EXPECT_EQ(SetPriority(level), MPEGDLL_OK);
    // 99 lies outside the nice range, so a failed read can never match the wanted value.
    int nice = 99;
    auto deadline = std::chrono::steady_clock::now() + 5s;
    // The thread applies the new priority on its own, so the test polls for up to 5 s instead of
    // checking once.
    while ((!PlaybackThreadNice(nice) || nice != wanted) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(nice, wanted);
  };

  TestStream stream(tone_);
  stream.OpenInModule();
  stream.HoldAt(middle_);
  UseWav();
  ASSERT_EQ(SetPriority(-1), MPEGDLL_OK);
  ASSERT_EQ(Play(0, 0, &flag_), 0);
  ASSERT_TRUE(stream.WaitUntilHeld());
  int nice = 99;
  ASSERT_TRUE(PlaybackThreadNice(nice));
  EXPECT_EQ(nice, std::min(base + 5, 19));  // set before Play, applied as it starts

  // Paused, the thread takes a new priority up at once.
  EXPECT_EQ(Pause(0), MPEGDLL_OK);
  stream.Release();
  expect_nice(-2, base + 10);
  expect_nice(-15, 19);
  // Lowering a nice value needs privilege, so these levels are tried only as root.
  if (geteuid() == 0) {
    // Only a privileged thread may go back to a lower nice value.
    expect_nice(0, base);
    expect_nice(1, base - 5);
    expect_nice(2, base - 10);
    expect_nice(15, -20);
    expect_nice(-7, 19);
    expect_nice(9, -20);
    expect_nice(0, base);
  }
  EXPECT_EQ(Pause(1), MPEGDLL_OK);
  EXPECT_TRUE(WaitForFlag(flag_));
}

}  // namespace
}  // namespace websaver::mpegdll::testing
