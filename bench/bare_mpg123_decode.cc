// The least a program can do to decode an MP3 file with libmpg123: open it,
// decode every frame into 16-bit samples in libmpg123's own buffer, and keep
// nothing but the count. bench/mp3_bench sets the decoder module beside it as
// the floor that no decoder built on libmpg123 can go below.
//   bare_mpg123_decode [--output FILE] FILE.mp3
// With --output the samples are also written to FILE, headerless, in blocks
// of a mebibyte, to tell what storing them costs apart from decoding them.
// Prints one line on success:
//   seconds=S samples=N rate=R channels=C
// S from opening the file to the last frame decoded (and written), N samples
// per channel. Exits 1 when the file cannot be decoded, 2 on a usage error.
#include <mpg123.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kOutputBufferBytes = size_t{1} << 20;

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int Fail(mpg123_handle* handle, const char* what) {
  std::fprintf(stderr, "bare_mpg123_decode: %s: %s\n", what, handle ? mpg123_strerror(handle) : "");
  return 1;
}

// Asks for signed 16-bit samples at every rate, as a player hands them to a
// sound card; libmpg123 would otherwise be free to pick another encoding.
bool AskForSigned16(mpg123_handle* handle) {
  if (mpg123_format_none(handle) != MPG123_OK) return false;
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) {
    if (mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* output_path = nullptr;
  const char* input_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc) {
      output_path = argv[++i];
    } else if (!input_path && argv[i][0] != '-') {
      input_path = argv[i];
    } else {
      input_path = nullptr;
      break;
    }
  }
  if (!input_path) {
    std::fprintf(stderr, "usage: bare_mpg123_decode [--output FILE] FILE.mp3\n");
    return 2;
  }

  int error = MPG123_OK;
  Handle handle(mpg123_new(nullptr, &error));
  if (!handle) {
    std::fprintf(stderr, "bare_mpg123_decode: no decoder: %s\n", mpg123_plain_strerror(error));
    return 1;
  }
  if (!AskForSigned16(handle.get())) return Fail(handle.get(), "setting the output format");
  // A buffer of many frames, so that the file is written in few large
  // blocks: what is left is what the system takes to store the samples.
  // Declared before the file, which flushes it when closed.
  std::unique_ptr<char[]> output_buffer;
  File output;
  if (output_path) {
    output_buffer = std::make_unique_for_overwrite<char[]>(kOutputBufferBytes);
    output.reset(std::fopen(output_path, "wb"));
    if (!output || std::setvbuf(output.get(), output_buffer.get(), _IOFBF, kOutputBufferBytes) != 0) {
      std::perror(output_path);
      return 1;
    }
  }

  const auto start = std::chrono::steady_clock::now();
  if (mpg123_open(handle.get(), input_path) != MPG123_OK) return Fail(handle.get(), input_path);
  long long bytes_decoded = 0;
  for (;;) {
    off_t frame = 0;
    unsigned char* audio = nullptr;
    size_t bytes = 0;
    const int result = mpg123_decode_frame(handle.get(), &frame, &audio, &bytes);
    if (result == MPG123_DONE) break;
    // The first frame comes with the news of its format, and its samples.
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) return Fail(handle.get(), "decoding");
    bytes_decoded += static_cast<long long>(bytes);
    if (output && bytes && std::fwrite(audio, 1, bytes, output.get()) != bytes) {
      std::perror(output_path);
      return 1;
    }
  }
  if (output && std::fflush(output.get()) != 0) {
    std::perror(output_path);
    return 1;
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || channels < 1) {
    return Fail(handle.get(), "reading the output format");
  }
  std::printf("seconds=%.6f samples=%lld rate=%ld channels=%d\n", seconds.count(), bytes_decoded / (2LL * channels),
              rate, channels);
  return 0;
}
