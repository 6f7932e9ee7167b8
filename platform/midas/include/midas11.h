/* midas11: a small background music library for tracker modules (libmidas11.so).
 *
 * Provides: eleven plain C calls to start the library, open a sound output, let a background
 * thread play, load XM modules, play them once or in a loop, stop, free and shut down, and
 * report the last failure as a code and a text. Modules are checked by our own reader before
 * they are loaded; any number may be loaded, each plays at most once at a time, and all that
 * play are mixed into one 16-bit stereo stream.
 * Leaves out: module formats other than XM 1.04, sound effects and streams, volume, panning
 * and position controls, and the mixing rate asked for in MIDASstartBackgroundPlay.
 * Stands on: libopenmpt (loading and rendering), which it opens by itself on a thread of its
 * own as soon as it is loaded, and the system's sound server client (libpulse-simple, which
 * PipeWire serves too) or ALSA (libasound), opened with the sound output. Without either there
 * is no sound output (see below); without libopenmpt MIDASloadModule fails with
 * MIDAS_ERR_MODULE_REJECTED once the file has passed the library's own checks.
 *
 * Error policy. Every call that can fail returns 0 (false, or the null handle) and records an
 * error code that MIDASgetLastError returns until the next failure; a successful call leaves
 * the recorded code alone. MIDASgetErrorMessage turns any code into a fixed English text.
 * No call aborts or raises a signal on bad input.
 *
 * Null handles. 0 is never a valid handle. Stopping play handle 0, freeing module handle 0,
 * stopping background play that is not running and closing a library that is not initialised
 * all succeed and do nothing, so a program may run its whole shutdown sequence whatever its
 * start-up reached.
 *
 * Threading. Call the library from one thread at a time (normally the program's main
 * thread). The library plays on an audio thread of its own; every call that changes what
 * plays takes the audio thread's lock first, so no module is ever used by two threads at once.
 *
 * Sound output. MIDASinit opens the system's default sound output: the sound server, else
 * ALSA's default device. Where the machine has none, it plays to a silent output that keeps
 * time, so a program using the library runs unchanged. The environment variable
 * SDL_AUDIODRIVER, when set, names the output driver to use instead, with SDL's names and
 * settings: "pulseaudio", "alsa" (on the device that AUDIODEV names), "dummy" (silent), or
 * "disk" (the mixed sound written to the file SDL_DISKAUDIOFILE, a block every
 * SDL_DISKAUDIODELAY milliseconds); a named driver that fails is an error, not a reason to
 * fall back.
 */
#ifndef MIDAS11_H
#define MIDAS11_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A Boolean result: 1 for success, 0 for failure. */
typedef int32_t MIDASbool;
/* A loaded module; 0 is the null handle. */
typedef uint32_t MIDASmodule;
/* A module that is playing; 0 is the null handle. */
typedef uint32_t MIDASplayHandle;

/* The error codes that MIDASgetLastError returns. */
enum {
  MIDAS_OK = 0,                       /* no failure recorded yet */
  MIDAS_ERR_NOT_STARTED,              /* MIDASstartup was not called first */
  MIDAS_ERR_NOT_INITIALISED,          /* the call needs MIDASinit first */
  MIDAS_ERR_ALREADY_INITIALISED,      /* MIDASinit twice without MIDASclose */
  MIDAS_ERR_SOUND_OUTPUT,             /* no sound output could be opened */
  MIDAS_ERR_INVALID_ARGUMENT,         /* a null file name */
  MIDAS_ERR_FILE_OPEN,                /* the module file does not exist or cannot be opened */
  MIDAS_ERR_NOT_A_FILE,               /* the module name names a directory or a device */
  MIDAS_ERR_FILE_READ,                /* reading the module file failed */
  MIDAS_ERR_FILE_TOO_LARGE,           /* larger than any module the library accepts */
  MIDAS_ERR_NOT_XM,                   /* not an XM module at all */
  MIDAS_ERR_XM_VERSION,               /* an XM version other than 1.04 */
  MIDAS_ERR_XM_HEADER_TRUNCATED,      /* the file ends inside the module header */
  MIDAS_ERR_XM_HEADER_RANGE,          /* header values out of range, e.g. 300 patterns */
  MIDAS_ERR_XM_PATTERNS_TRUNCATED,    /* the file ends inside the pattern data */
  MIDAS_ERR_XM_PATTERN_DAMAGED,       /* a pattern header with impossible values */
  MIDAS_ERR_XM_INSTRUMENTS_TRUNCATED, /* the file ends inside instrument or sample headers */
  MIDAS_ERR_XM_INSTRUMENT_DAMAGED,    /* an instrument header with impossible values */
  MIDAS_ERR_XM_SAMPLES_TRUNCATED,     /* the file ends inside the sample data */
  MIDAS_ERR_MODULE_REJECTED,          /* the player could not make sense of the module */
  MIDAS_ERR_OUT_OF_MEMORY,            /* not enough memory */
  MIDAS_ERR_INVALID_MODULE,           /* an unknown module handle */
  MIDAS_ERR_INVALID_PLAY_HANDLE,      /* an unknown play handle */
  MIDAS_ERR_ALREADY_PLAYING,          /* the module is playing already */
  MIDAS_ERR_MODULE_PLAYING            /* the module cannot be freed while it plays */
};

/* Prepares the library's state; call it first, once. Always succeeds (returns 1). Calling it
 * again while the library is initialised changes nothing. */
MIDASbool MIDASstartup(void);

/* Opens the sound output (44.1 kHz stereo, or what the output offers), paused.
 * Returns 1 when the library is ready to play. Errors: MIDAS_ERR_NOT_STARTED,
 * MIDAS_ERR_ALREADY_INITIALISED, MIDAS_ERR_SOUND_OUTPUT. */
MIDASbool MIDASinit(void);

/* Lets the audio thread play: from now on playing modules sound with no further call.
 * `pollRate` is how often the caller would like the mixer to run, in Hz; the output's own
 * buffer period drives the mixer here, so any value, 0 included, is accepted. Calling it while
 * background play runs changes nothing. Returns 1 on success. Errors:
 * MIDAS_ERR_NOT_INITIALISED. */
MIDASbool MIDASstartBackgroundPlay(uint32_t pollRate);

/* Loads the XM module `fileName` (a zero-terminated path, relative to the current directory
 * unless absolute). The file is read whole and its structure checked before it is accepted:
 * header, patterns, instruments and sample data must all lie within the file.
 * Returns the module handle, or 0. Errors: MIDAS_ERR_NOT_INITIALISED,
 * MIDAS_ERR_INVALID_ARGUMENT, MIDAS_ERR_FILE_OPEN, MIDAS_ERR_NOT_A_FILE, MIDAS_ERR_FILE_READ,
 * MIDAS_ERR_FILE_TOO_LARGE (over 64 MiB), MIDAS_ERR_NOT_XM, MIDAS_ERR_XM_VERSION, one of the
 * MIDAS_ERR_XM_... structure errors, MIDAS_ERR_MODULE_REJECTED, MIDAS_ERR_OUT_OF_MEMORY. */
MIDASmodule MIDASloadModule(const char* fileName);

/* Plays `module` from its start. With `loopSong` true (non-zero) it plays on past its end,
 * over and over from its restart position, until stopped; with 0 it plays once and then falls
 * silent. Returns the play handle, or 0. Errors: MIDAS_ERR_NOT_INITIALISED,
 * MIDAS_ERR_INVALID_MODULE, MIDAS_ERR_ALREADY_PLAYING, MIDAS_ERR_OUT_OF_MEMORY. */
MIDASplayHandle MIDASplayModule(MIDASmodule module, MIDASbool loopSong);

/* Stops the module that `playHandle` plays; the handle is invalid afterwards. Handle 0
 * succeeds and does nothing. Returns 1 on success. Errors: MIDAS_ERR_INVALID_PLAY_HANDLE. */
MIDASbool MIDASstopModule(MIDASplayHandle playHandle);

/* Frees `module`; the handle is invalid afterwards. Handle 0 succeeds and does nothing.
 * Returns 1 on success. Errors: MIDAS_ERR_INVALID_MODULE, MIDAS_ERR_MODULE_PLAYING. */
MIDASbool MIDASfreeModule(MIDASmodule module);

/* Ends background play: the output falls silent and the audio thread no longer mixes.
 * Succeeds and does nothing when background play is not running. Returns 1. */
MIDASbool MIDASstopBackgroundPlay(void);

/* Shuts the library down: stops whatever plays, frees every module and closes the sound
 * output. Succeeds and does nothing when the library is not initialised. Returns 1. */
MIDASbool MIDASclose(void);

/* Returns the code of the last failure, MIDAS_OK when none happened. */
int32_t MIDASgetLastError(void);

/* Returns the fixed text for `errorCode`, for instance "Unable to open file"; an unknown code
 * gives "Unknown error". The text is static: never free it, it stays valid for good. */
const char* MIDASgetErrorMessage(int32_t errorCode);

#ifdef __cplusplus
}
#endif

#endif
