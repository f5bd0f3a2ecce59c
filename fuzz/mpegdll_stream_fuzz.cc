// Feeds arbitrary bytes to the decoder module as a stream through its six
// callbacks. The first byte chooses how: bit 0 flags the stream
// non-seekable, bit 1 plays the first 250 ms into a WAV file, bit 3 then
// plays them again with Restart, bit 2 seeks; the rest is the stream. Whatever the bytes, the module must answer
// promptly and keep its promises: an open stream has a format, playback
// ends by itself (or a seek is refused only on a non-seekable stream),
// close-stream is called once, and no callback comes after it. A broken
// promise traps.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "mpegdll/mpegdll.h"

namespace websaver {
namespace {

// The end position given to Play, which GetCurrentPos must not pass once playback has ended.
constexpr std::int32_t kPlayedMs = 250;
// How long WaitForTheEnd lets a playback run before it counts as hung.
constexpr auto kLongestPlay = std::chrono::seconds(5);

void Check(bool condition, const char* broken) {
  if (condition) return;
  std::fprintf(stderr, "mpegdll_stream_fuzz: %s\n", broken);
  __builtin_trap();
}

// The stream the callbacks serve: the input after its option byte, a read position, and counts of
// open-stream and close-stream calls that the checks compare with 1.
struct Stream {
  const std::uint8_t* data;
  std::size_t size;
  bool nonseekable;
  std::size_t position = 0;
  int opens = 0;
  int closes = 0;
};

// Every callback but open-stream goes through here. It checks that the module passes back the
// context open-stream set, the Stream itself, and that close-stream has not come yet.
Stream& From(void* user, void* context) {
  Check(context == user, "a callback got another context than open-stream gave");
  auto& stream = *static_cast<Stream*>(user);
  Check(stream.closes == 0, "a callback came after close-stream");
  return stream;
}

// Reports the seekability chosen by option bit 0 and hands the Stream back as the context every
// later callback must receive.
void OpenStream(void* user, std::uint8_t* nonseekable, void** context) {
  auto& stream = *static_cast<Stream*>(user);
  ++stream.opens;
  *nonseekable = stream.nonseekable;
  *context = user;
}

// Counting through From makes a second close-stream trap, since From refuses any call after the
// first.
void CloseStream(void* user, void* context) { ++From(user, context).closes; }

// Only a non-seekable stream may be asked to start over; it rewinds to the first byte and reports
// success.
void RestartStream(void* user, void* context, std::uint8_t* result) {
  Stream& stream = From(user, context);
  Check(stream.nonseekable, "restart-stream asked of a seekable stream");
  stream.position = 0;
  *result = 1;
}

// Copies at most what is left after the position, so a read at the end gives 0 bytes with success;
// with 10 bytes left and 4096 asked, 10 are copied.
void ReadStream(void* user, void* context, void* buffer, std::int32_t bytes_to_read, std::int32_t* bytes_read,
                std::uint8_t* result) {
  Stream& stream = From(user, context);
  Check(bytes_to_read >= 0, "a read of a negative count");
  std::size_t count = std::min<std::size_t>(stream.size - stream.position, static_cast<std::size_t>(bytes_to_read));
  std::memcpy(buffer, stream.data + stream.position, count);
  stream.position += count;
  *bytes_read = static_cast<std::int32_t>(count);
  *result = 1;
}

// Moves from the start, the current position, or for any other method the end. A target before 0
// answers -1 and keeps the position; one past the end stops at the end. With size 100 and position
// 40, CURRENT by -50 gives -1, END by 5 gives 100.
void SeekStream(void* user, void* context, std::int32_t bytes, std::int32_t move_method, std::int32_t* result) {
  Stream& stream = From(user, context);
  Check(!stream.nonseekable, "seek-stream asked of a non-seekable stream");
  std::int64_t origin = move_method == MPEGDLL_SEEK_BEGIN     ? 0
                        : move_method == MPEGDLL_SEEK_CURRENT ? static_cast<std::int64_t>(stream.position)
                                                              : static_cast<std::int64_t>(stream.size);
  std::int64_t target = origin + bytes;
  if (target < 0) {
    *result = -1;
    return;
  }
  stream.position = std::min<std::size_t>(static_cast<std::size_t>(target), stream.size);
  *result = static_cast<std::int32_t>(stream.position);
}

// Reports the whole length of the stream, cast to 32 bits.
void StreamSize(void* user, void* context, std::int32_t* result) {
  *result = static_cast<std::int32_t>(From(user, context).size);
}

// The WAV output path, set once by LLVMFuzzerInitialize inside its temporary folder.
std::string& WavPath() {
  static std::string path;
  return path;
}

// Run at exit: deletes the WAV file, then its folder, which rmdir removes only when empty.
void RemoveWav() {
  std::string folder = WavPath().substr(0, WavPath().rfind('/'));
  unlink(WavPath().c_str());
  rmdir(folder.c_str());
}

// Polls the flag given to Play every 200 microseconds until it is set, trapping after
// kLongestPlay. The module must then be in mode ENDED.
void WaitForTheEnd(std::uint8_t& end_flag) {
  auto deadline = std::chrono::steady_clock::now() + kLongestPlay;
  while (!std::atomic_ref<std::uint8_t>(end_flag).load()) {
    Check(std::chrono::steady_clock::now() < deadline, "playback of 250 ms did not end");
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  Check(GetPlayerMode() == MPEGDLL_MODE_ENDED, "ended playback is not in mode ENDED");
  Check(GetCurrentPos() <= kPlayedMs, "playback went past its end position");
}

// An empty input does nothing; otherwise byte 0 holds the options and the remaining bytes are the
// stream.
void Run(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t options = data[0];
  Stream stream{data + 1, size - 1, (options & 1) != 0};
  Open(nullptr, 1, &OpenStream, &CloseStream, &RestartStream, &ReadStream, &SeekStream, &StreamSize, &stream);
  Check(stream.opens == 1, "open-stream not called once");
  // A failed Open may report only an input or decoder error, and must leave no stream open after
  // calling close-stream once.
  if (LastError() != MPEGDLL_OK) {
    Check(LastError() == MPEGDLL_ERROR_INPUT || LastError() == MPEGDLL_ERROR_DECODER, "Open failed with an odd code");
    Check(GetPlayerMode() == MPEGDLL_MODE_CLOSED, "a failed Open left a stream open");
    Check(stream.closes == 1, "a failed Open did not close the stream once");
    return;
  }
  Check(GetPlayerMode() == MPEGDLL_MODE_OPENED, "an open stream is not in mode OPENED");
  Check(GetFrequency() > 0, "an open stream without a sampling rate");
  Check(GetLayer() >= 1 && GetLayer() <= 3, "an open stream without a layer");
  Check(GetLength() >= 0 && GetBitrate() >= 0, "a negative length or bit rate");

  // Bit 1 plays from 0 to kPlayedMs into the WAV file and waits for the end.
  if (options & 2) {
    Check(SetOutputDevice(MPEGDLL_DEVICE_WAV_FILE, WavPath().c_str()) == MPEGDLL_OK, "the WAV file was refused");
    std::uint8_t end_flag = 0;
    Check(Play(0, kPlayedMs, &end_flag) == MPEGDLL_OK, "Play failed");
    WaitForTheEnd(end_flag);
    if (options & 8) {
      // Clears the end flag so the second wait sees the replay's end and not the first one's.
      std::atomic_ref<std::uint8_t>(end_flag).store(0);
      std::int32_t result = Restart();
      // Going back on a non-seekable stream opens it anew; when that fails,
      // the stream is closed.
      if (result != MPEGDLL_OK) {
        Check(stream.nonseekable && result == MPEGDLL_ERROR_INPUT, "Restart failed");
        Check(GetPlayerMode() == MPEGDLL_MODE_CLOSED && stream.closes == 1, "a failed Restart left the stream open");
        return;
      }
      WaitForTheEnd(end_flag);
    }
  }
  // Bit 2 seeks to half of kPlayedMs. A non-seekable stream must refuse with NOT_SEEKABLE and a
  // seekable one succeed; either may instead meet an input or decoder error.
  if (options & 4) {
    std::int32_t result = Seek(kPlayedMs / 2);
    Check(result == (stream.nonseekable ? MPEGDLL_ERROR_NOT_SEEKABLE : MPEGDLL_OK) || result == MPEGDLL_ERROR_INPUT ||
              result == MPEGDLL_ERROR_DECODER,
          "Seek answered an odd code");
  }
  // Whatever the options, closing must succeed and call close-stream exactly once in all.
  Check(Close() == MPEGDLL_OK, "Close failed");
  Check(stream.closes == 1, "Close did not close the stream once");
}

}  // namespace
}  // namespace websaver

// Runs once before any input: makes a unique temporary folder for the WAV file, arranges its
// removal at exit and calls init. It returns 1 when mkdtemp fails.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/mpegdll_stream_fuzz-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  websaver::WavPath() = std::string(folder) + "/out.wav";
  std::atexit(&websaver::RemoveWav);
  init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  websaver::Run(data, size);
  return 0;
}
