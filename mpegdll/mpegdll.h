/* mpegdll: the MP3 decoder module the MPEG player component loads at run
 * time (build/bin/mpegdll.so). It decodes MPEG audio with libmpg123 and
 * plays it with libout123 on a thread of its own.
 *
 * The module exports the nineteen entry points below by these exact names,
 * with C linkage, and nothing else. On x86-64 Linux there is one C calling
 * convention, so the callee-cleans "standard call" of 32-bit Windows has no
 * counterpart here: every entry point and callback uses the platform's C
 * convention. Numbers and results are 32-bit; pointers have the platform's
 * width.
 *
 * Every entry point sets the module's last error, which LastError() reads:
 * 0 success, otherwise one of the MPEGDLL_ERROR_ codes. Unless said
 * otherwise an entry point returns 0 on success and its error code on
 * failure. The module keeps one stream at a time. Positions and lengths are
 * in milliseconds of the stream's audio, counted from its start.
 *
 * All entry points are called from one thread (the program's main thread);
 * the module decodes and plays on a thread of its own, started by Play and
 * Restart. The only memory the module writes that its caller reads is the
 * one-byte end flag given to Play; it is written with an atomic store, and
 * the caller must read it atomically.
 *
 * No entry point waits for the output device for long. Stop, Close, Open,
 * Play, Restart and deinit stop the playback going on, and return within
 * about 200 ms (plus a read of a stream in progress, see below) even when
 * the device's write, drain or close never ends: a hung sound server, a
 * vanished sink, a pipe nobody reads. The playback thread is then left in
 * the device, with the output and a copy of the samples it was writing;
 * from then on it touches neither the stream, its callbacks, the decoder
 * nor the end flag, and it ends on its own once the device lets it go. The
 * process can still exit normally meanwhile. Pause and SetPriority never
 * wait for the thread at all.
 *
 * Player modes and what moves between them:
 *
 *   CLOSED  --Open-->  OPENED  --Play-->  PLAYING  <--Pause(1)/Pause(0)-->  PAUSED
 *   PLAYING or PAUSED  --the end position is reached-->  ENDED
 *   PLAYING, PAUSED or ENDED  --Stop-->  OPENED;   ENDED  --ResetPlayerMode-->  OPENED
 *   any mode  --Close-->  CLOSED
 *
 * A failing call changes no mode, except where it says so. Playback that
 * fails after it started (a read error of the stream, a damaged frame the
 * decoder cannot get past, an output device that goes away) ends it as if
 * the stream ended there: the end flag is set and the mode becomes ENDED.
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
  MPEGDLL_ERROR_DECODER = 1,       /* the decoder failed (or the module ran out of memory or threads) */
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
  MPEGDLL_DEVICE_DEFAULT = 0, /* the default audio output: PulseAudio (or PipeWire's), else ALSA */
  MPEGDLL_DEVICE_WAV_FILE = 2 /* a WAV file at the output name: 16-bit PCM at the stream's rate */
};

/* Seek origins of the seek-stream callback. */
enum { MPEGDLL_SEEK_BEGIN = 0, MPEGDLL_SEEK_CURRENT = 1, MPEGDLL_SEEK_END = 2 };

/* Stream callbacks: a stream the caller supplies instead of a file. Each
 * receives first the user value given to Open. Booleans are one byte,
 * non-zero for true.
 *
 * The module calls them one at a time, never from two threads at once: from
 * the playback thread while it plays, and from the calling thread during
 * Open, Play, Restart, Seek and Close. A call in progress on the playback
 * thread is waited for by Stop, Restart, Play, Close, Open and deinit, so a
 * read that blocks holds them up (Pause, Seek and the queries do not wait);
 * the output device is not.
 * Offsets and sizes are 32-bit: a stream of 2 GiB or more cannot be played.
 *
 * open-stream: called once by Open; sets *nonseekable (preset to 0) and
 *   *context (preset to null). The context is the caller's; the module only
 *   passes it back. May be null: the stream is then seekable, context null.
 * close-stream: called once by Close (or by an Open that fails after
 *   open-stream, or by Open of another stream, or deinit). May be null.
 * restart-stream: asked to start a non-seekable stream over from its first
 *   byte, when playback has to go back (Restart, or Play from a position
 *   already passed); *result (preset to 0) non-zero when it did. Never
 *   called for a seekable stream. May be null: going back then fails.
 * read-stream: reads up to bytes_to_read bytes into buffer; *bytes_read is
 *   how many it read, 0 at the stream's end; *result (preset to 0) non-zero
 *   on success. A failure, or a count outside 0 to bytes_to_read, is a read
 *   error. Required: Open fails with MPEGDLL_ERROR_INPUT without it.
 * seek-stream: moves to bytes from move_method's origin. Only called for a
 *   stream that open-stream did not flag non-seekable. May be null: the
 *   stream then counts as non-seekable.
 * get-stream-size: *result (preset to -1) the size in bytes, or -1 when
 *   unknown; called once by Open. May be null. */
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

/* Readies the module; 1 (in the low byte) when it is ready, 0 otherwise.
 * The other entry points work without it as well. */
int32_t init(void);
/* Closes any stream and forgets the output device and priority set; returns
 * 1. init may be called again afterwards. */
int32_t deinit(void);
/* Opens a file (stream 0; the callbacks and user null) or a stream supplied
 * through the six callbacks (stream 1; file_name null). Closes any stream
 * open before. Returns 0; success is told by LastError(): then the mode is
 * OPENED at position 0, with the stream's first frame read. Fails with
 * MPEGDLL_ERROR_INPUT (mode CLOSED) for a missing or unreadable file, a
 * folder, a stream that cannot be read, and anything that holds no MPEG
 * audio frame near its start. The work on such input is bounded: the
 * decoder gives up after a few kilobytes without a frame. */
int32_t Open(const char* file_name, int32_t stream, MpegOpenStreamProc open_stream,
             MpegCloseStreamProc close_stream, MpegRestartStreamProc restart_stream,
             MpegReadStreamProc read_stream, MpegSeekStreamProc seek_stream,
             MpegGetStreamSizeProc get_stream_size, void* user);
/* 0 pauses playback, anything else resumes it. Pausing while paused and
 * resuming while playing do nothing; otherwise MPEGDLL_ERROR_MODE unless the
 * mode is PLAYING (to pause) or PAUSED (to resume). */
int32_t Pause(int32_t resume);
/* Plays the open stream again from the start position of the last Play, to
 * its end position, with its end flag (which the caller clears first, if it
 * wants). MPEGDLL_ERROR_MODE when no stream is open or Play was not called
 * since Open; MPEGDLL_ERROR_NOT_SEEKABLE when a non-seekable stream has to
 * go back and restart-stream does not manage it (the mode is then OPENED);
 * MPEGDLL_ERROR_OUTPUT as for Play. */
int32_t Restart(void);
/* Stops playback; the stream stays open (mode OPENED) and the end flag is
 * not written. Returns as told above, without waiting for a device that
 * does not let go. MPEGDLL_ERROR_MODE when the mode is CLOSED or OPENED. */
int32_t Stop(void);
/* The playback thread's priority, as a Windows thread priority level:
 * -15 idle, -2 lowest, -1 below normal, 0 normal, 1 above normal, 2 highest,
 * 15 time critical (levels below -2 count as idle, above 2 as time
 * critical). Mapped onto the thread's nice value relative to the calling
 * thread's: +19, +10, +5, 0, -5, -10, -20, kept within -20 to 19. Raising it
 * above the process's own usually is not allowed and is then done as far as
 * RLIMIT_NICE allows, without an error. Takes effect at once on a playing
 * thread, and for every later Play. */
int32_t SetPriority(int32_t level);
/* The device the next Play or Restart uses, and for the WAV file device its
 * path; the name is ignored for device 0. MPEGDLL_ERROR_OUTPUT, with the
 * setting unchanged, for another device number or a WAV file without a
 * name. A WAV file is overwritten by each Play and Restart, and is complete
 * (its header written) when the end flag is set or Stop returns, unless its
 * file system holds the writing up for longer than Stop waits. The
 * descriptors a device is opened with (a sound server's socket, the pipe
 * of ALSA's file plugin, a WAV file) are close-on-exec, so that no process
 * the caller starts later keeps the device open. */
int32_t SetOutputDevice(int32_t device, const char* output_name);
/* Starts playback from start_ms to end_ms: a negative start is 0, and a
 * start at or past the end plays nothing; an end of 0, negative or past the
 * end means to the end, and an end at or before the start plays nothing.
 * Playback already going on is stopped first. Once the last sample has been
 * handed to the device, *end_flag becomes non-zero and the mode ENDED; the
 * device drains and closes after that, on the playback thread, and the
 * next Play waits for that no longer than told above. A WAV file is
 * written and complete before the flag is set. end_flag may be null. The
 * module keeps the address until the stream is closed or Play is called
 * again, and never writes it after Stop, Close, deinit, Open or another
 * Play have returned.
 * Returns 0 when playback started, otherwise the error code:
 * MPEGDLL_ERROR_MODE without a stream, MPEGDLL_ERROR_OUTPUT when the device
 * cannot be opened (the mode is then OPENED), MPEGDLL_ERROR_NOT_SEEKABLE as
 * for Restart. */
int32_t Play(int32_t start_ms, int32_t end_ms, uint8_t* end_flag);
/* Stops playback and closes the stream (mode CLOSED). Succeeds also when no
 * stream is open. */
int32_t Close(void);
/* Of the open stream: sampling rate in Hz, bit rate in kbit/s (of the frame
 * played last: it varies in a VBR stream), MPEG layer (1 to 3). 0 with
 * MPEGDLL_ERROR_MODE when no stream is open. */
int32_t GetFrequency(void);
int32_t GetBitrate(void);
int32_t GetLayer(void);
/* One of the MPEGDLL_MODE_ values. Always succeeds. */
int32_t GetPlayerMode(void);
/* Position played so far (handed to the output), and length of the open
 * stream, in milliseconds. The length is exact for a stream with an Info tag
 * and for a seekable one below 64 MiB, an estimate from its size otherwise,
 * and 0 when not even that is known. 0 with MPEGDLL_ERROR_MODE when no stream
 * is open. */
int32_t GetCurrentPos(void);
int32_t GetLength(void);
/* An ended stream counts as opened again (mode 1); other modes stay as they
 * are. MPEGDLL_ERROR_MODE when no stream is open. */
int32_t ResetPlayerMode(void);
/* Moves playback to position_ms (negative: 0; past the end: the end). While
 * playing or paused, playback goes on from there (and ends at once when that
 * is at or past its end position); otherwise the mode becomes OPENED at that
 * position. MPEGDLL_ERROR_MODE when no stream is open,
 * MPEGDLL_ERROR_NOT_SEEKABLE for a stream that cannot seek. */
int32_t Seek(int32_t position_ms);
/* The error code of the last call. */
int32_t LastError(void);

#ifdef __cplusplus
}
#endif

#endif /* WEBSAVER_MPEGDLL_MPEGDLL_H_ */
