// FFmpeg's log, carried into the program's log with secrets masked.
//
// FFmpeg reports in fragments ("[h264 @ 0x..] " then the text, a line often
// split over several calls). ffmpeg_log_callback keeps each thread's
// unfinished line, and once a line ends it masks it (maskFfmpegLogLine:
// credential members of JSON, user:password in URLs, password=... options)
// and logs it through
// tess::log. Messages above FFmpeg's current log level (av_log_set_level, as
// the option layer sets it) are dropped, as FFmpeg's own printer drops them.
//
// installFfmpegLogCallback makes it FFmpeg's callback, once per process; any
// thread may call it, and any thread may log through FFmpeg afterwards.
#pragma once

#include <cstdarg>
#include <string>

extern "C" void ffmpeg_log_callback(void* avcl, int level, const char* fmt, va_list vl);

// Installs ffmpeg_log_callback as FFmpeg's log callback; later calls do
// nothing, even after something else replaced it.
void installFfmpegLogCallback();

// The level of a message without the colour FFmpeg may carry above it.
int ffmpegLogLevelOf(int level);

// A whole log line with its secrets masked: what maskSecretsForLog masks,
// and the value of every name=value whose name holds password, pin, key,
// token, secret or auth (any case), as FFmpeg prints options.
std::string maskFfmpegLogLine(const std::string& line);

// One FFmpeg message fragment formatted with its context prefix, as FFmpeg's
// printer writes it, not yet masked (mask whole lines: a fragment may end inside
// a URL). printPrefix carries across calls whether the next fragment starts a
// line (start it at 1). Empty when the format fails.
std::string formatFfmpegLogFragment(void* avcl, int level, const char* fmt, va_list vl,
                                 int* printPrefix);
