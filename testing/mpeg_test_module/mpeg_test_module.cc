/* A stand-in decoder module for the loader's tests, built three ways:
 * complete, without the Seek entry point (WITHOUT_SEEK), and with an init
 * that fails with error 3 (INIT_FAILS). It decodes nothing: Open succeeds
 * for any file and GetLength answers 4321. */
#include "mpegdll/mpegdll.h"

static int32_t last_error = 0;

int32_t init(void) {
#ifdef INIT_FAILS
  last_error = MPEGDLL_ERROR_INPUT;
  return 0;
#else
  last_error = 0;
  return 1;
#endif
}
int32_t deinit(void) { return 0; }
int32_t Open(const char* file_name, int32_t stream, MpegOpenStreamProc open_stream, MpegCloseStreamProc close_stream,
             MpegRestartStreamProc restart_stream, MpegReadStreamProc read_stream, MpegSeekStreamProc seek_stream,
             MpegGetStreamSizeProc get_stream_size, void* user) {
  (void)open_stream, (void)close_stream, (void)restart_stream, (void)read_stream, (void)seek_stream;
  (void)get_stream_size, (void)user;
  last_error = (stream == 0 && !file_name) ? MPEGDLL_ERROR_INPUT : 0;
  return 0;
}
int32_t Pause(int32_t resume) {
  (void)resume;
  return last_error = 0;
}
int32_t Restart(void) { return last_error = 0; }
int32_t Stop(void) { return last_error = 0; }
int32_t SetPriority(int32_t level) {
  (void)level;
  return last_error = 0;
}
int32_t SetOutputDevice(int32_t device, const char* output_name) {
  (void)device, (void)output_name;
  return last_error = 0;
}
int32_t Play(int32_t start_ms, int32_t end_ms, uint8_t* end_flag) {
  (void)start_ms, (void)end_ms, (void)end_flag;
  return last_error = 0;
}
int32_t Close(void) { return last_error = 0; }
int32_t GetFrequency(void) { return 44100; }
int32_t GetBitrate(void) { return 128; }
int32_t GetLayer(void) { return 3; }
int32_t GetPlayerMode(void) { return MPEGDLL_MODE_OPENED; }
int32_t GetCurrentPos(void) { return 0; }
int32_t GetLength(void) {
  last_error = 0;
  return 4321;
}
int32_t ResetPlayerMode(void) { return 0; }
#ifndef WITHOUT_SEEK
int32_t Seek(int32_t position_ms) {
  (void)position_ms;
  return 0;
}
#endif
int32_t LastError(void) { return last_error; }
