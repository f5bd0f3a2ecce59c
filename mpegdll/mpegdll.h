/* mpegdll: the MP3 decoder module the MPEG player component loads at run
 * time (build/bin/mpegdll.so). It decodes MPEG audio with libmpg123 and
 * plays it with libout123 on a thread of its own.
 *
 * The module exports the nineteen entry points below by these exact names,
 * with C linkage. On x86-64 Linux there is one C calling convention, so the
 * callee-cleans "standard call" of 32-bit Windows has no counterpart here:
 * every entry point and callback uses the platform's C convention. Numbers
 * and results are 32-bit; pointers have the platform's width.
 *
 * Every entry point sets the module's last error, which LastError() reads:
 * 0 success, otherwise one of the MPEGDLL_ERROR_ codes. The module keeps one
 * stream at a time. Positions and lengths are in milliseconds.
 *
 * All entry points are called from one thread (the program's main thread);
 * the module decodes and plays on a thread of its own. The stream callbacks
 * are called from that playback thread, and from the calling thread during
 * Open. The only memory the module writes that its caller reads is the
 * one-byte end flag given to Play; it is written with an atomic store, and
 * the caller must read it atomically.
 */
#ifndef WEBSAVER_MPEGDLL_MPEGDLL_H_
#define WEBSAVER_MPEGDLL_MPEGDLL_H_

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Last-error codes. */
enum {
  MPEGDLL_OK = 0,
  MPEGDLL_ERROR_DECODER = 1,       /* the decoder failed */
  MPEGDLL_ERROR_MODE = 2,          /* the call does not fit the player's mode */
  MPEGDLL_ERROR_INPUT = 3,         /* input missing, unreadable or not MPEG audio */
  MPEGDLL_ERROR_NOT_SEEKABLE = 4,  /* a seek on a stream that cannot seek */
  MPEGDLL_ERROR_OUTPUT = 5         /* the output device failed */
};

/* Player modes, as GetPlayerMode() reports them. */
enum {
  MPEGDLL_MODE_CLOSED = 0,   /* no stream open */
  MPEGDLL_MODE_OPENED = 1,   /* a stream is open and not playing: never played, or stopped */
  MPEGDLL_MODE_PAUSED = 2,   /* playback paused */
  MPEGDLL_MODE_PLAYING = 3,  /* playback in progress */
  MPEGDLL_MODE_ENDED = 4     /* playback reached its end position */
};

/* Output devices, for SetOutputDevice(). */
enum {
  MPEGDLL_DEVICE_DEFAULT = 0, /* the default audio output */
  MPEGDLL_DEVICE_WAV_FILE = 2 /* a WAV file at the output name */
};

/* Seek origins of the seek-stream callback. */
enum { MPEGDLL_SEEK_BEGIN = 0, MPEGDLL_SEEK_CURRENT = 1, MPEGDLL_SEEK_END = 2 };

/* Stream callbacks: a stream the caller supplies instead of a file. Each
 * receives first the user value given to Open. Booleans are one byte,
 * non-zero for true. */
typedef void (*MpegOpenStreamProc)(void* user, uint8_t* nonseekable, void** context);
typedef void (*MpegCloseStreamProc)(void* user, void* context);
typedef void (*MpegRestartStreamProc)(void* user, void* context, uint8_t* result);
typedef void (*MpegReadStreamProc)(void* user, void* context, void* buffer, int32_t bytes_to_read,
                                   int32_t* bytes_read, uint8_t* result);
/* *result: the new position from the stream's start, or -1 on failure. */
typedef void (*MpegSeekStreamProc)(void* user, void* context, int32_t bytes, int32_t move_method,
                                   int32_t* result);
/* *result: the stream's size in bytes, or -1 when unknown. */
typedef void (*MpegGetStreamSizeProc)(void* user, void* context, int32_t* result);

/* Readies the module; 1 (in the low byte) when it is ready, 0 otherwise. */
int32_t init(void);
/* Closes any stream and releases what init set up. */
int32_t deinit(void);
/* Opens a file (stream 0; the callbacks and user null) or a stream supplied
 * through the six callbacks (stream 1; file_name null). Closes any stream
 * open before. Returns 0; success is told by LastError(). */
int32_t Open(const char* file_name, int32_t stream, MpegOpenStreamProc open_stream,
             MpegCloseStreamProc close_stream, MpegRestartStreamProc restart_stream,
             MpegReadStreamProc read_stream, MpegSeekStreamProc seek_stream,
             MpegGetStreamSizeProc get_stream_size, void* user);
/* 0 pauses playback, 1 resumes it. */
int32_t Pause(int32_t resume);
/* Plays the open stream again from its start position. */
int32_t Restart(void);
/* Stops playback; the stream stays open. */
int32_t Stop(void);
/* The playback thread's priority, as a Windows thread priority level:
 * -15 idle, -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 highest,
 * 15 time critical. Mapped onto the thread's nice value as far as an
 * unprivileged process may: raising it above the process's own usually is
 * not allowed and is then left as it is, without an error. */
int32_t SetPriority(int32_t level);
/* The device the next Play uses, and for the WAV file device its path. */
int32_t SetOutputDevice(int32_t device, const char* output_name);
/* Starts playback from start_ms to end_ms (0, negative or past the end: to
 * the end). When the last sample has been handed to the output, *end_flag
 * becomes non-zero; the module keeps the address until the stream is closed.
 * Returns 0 when playback started. */
int32_t Play(int32_t start_ms, int32_t end_ms, uint8_t* end_flag);
/* Stops playback and closes the stream. */
int32_t Close(void);
/* Of the open stream: sampling rate in Hz, bit rate in kbit/s, MPEG layer. */
int32_t GetFrequency(void);
int32_t GetBitrate(void);
int32_t GetLayer(void);
/* One of the MPEGDLL_MODE_ values. */
int32_t GetPlayerMode(void);
/* Position played so far, and length of the open stream, in milliseconds. */
int32_t GetCurrentPos(void);
int32_t GetLength(void);
/* An ended stream counts as opened again (mode 1). */
int32_t ResetPlayerMode(void);
/* Moves playback to position_ms. */
int32_t Seek(int32_t position_ms);
/* The error code of the last call. */
int32_t LastError(void);

#ifdef __cplusplus
}
#endif

#endif /* WEBSAVER_MPEGDLL_MPEGDLL_H_ */
