// The player's FFmpeg option dictionaries and the per-stream codec options
// drawn from them.
//
// Five process-wide dictionaries hold the options a command line routes to
// the codec, format, scaler, resampler and resample layers (filled only by
// the standalone player's option layer, app/tvplay/CmdUtils.h). Each stream
// the player opens takes the codec options that apply to it through
// filter_codec_opts. The dictionaries have no lock: they are filled on the
// thread that parses the command line, before any player thread starts, and
// only read afterwards.
//
// Ending the program: exit_program never ends the process. It runs the hook
// given to register_exit and then throws ExitProgramUnwind with the status;
// the standalone entry and stream_component_open catch it, release what
// they hold and fail. Every function here that may call exit_program says
// so; their callers must be ready for the exception.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <exception>

// Thrown by exit_program in place of ending the process.
class ExitProgramUnwind : public std::exception {
public:
    explicit ExitProgramUnwind(int status) : _status(status) {}
    int status() const { return _status; }
    const char* what() const noexcept override { return "exit_program"; }

private:
    int _status;
};

extern "C" {

extern AVDictionary* codec_opts;
extern AVDictionary* format_opts;
extern AVDictionary* sws_dict;
extern AVDictionary* swr_opts;
extern AVDictionary* resample_opts;

// Called by exit_program with the status before it unwinds; null when unset.
extern void (*program_exit)(int status);

// Puts the scaler's default "flags" = "bicubic" into sws_dict.
void init_opts(void);
// Frees the five dictionaries, leaving them null.
void uninit_opts(void);
void register_exit(void (*cb)(int status));
// Runs program_exit, then throws ExitProgramUnwind(status). Never returns.
[[noreturn]] void exit_program(int status);

// avformat_match_stream_specifier's result: positive on a match, 0 when the
// stream does not match, negative for a malformed specifier (also logged as
// "Invalid stream specifier: %s.").
[[nodiscard]] int check_stream_specifier(AVFormatContext* s, AVStream* st, const char* spec);

// The entries of opts that the stream's codec takes (see CodecOptions.cpp),
// as a new dictionary the caller frees; null when none applies. codec may be
// null: the encoder (output context) or decoder (input) of codec_id is used.
// A malformed stream specifier in a key calls exit_program(1).
AVDictionary* filter_codec_opts(AVDictionary* opts, enum AVCodecID codec_id, AVFormatContext* s,
                                AVStream* st, const AVCodec* codec);

// One filtered dictionary per stream of s, in an array of s->nb_streams the
// caller frees (each dictionary with av_dict_free, the array with av_freep);
// null when s has no streams or the array cannot be allocated.
AVDictionary** setup_find_stream_info_opts(AVFormatContext* s, AVDictionary* opts);

} // extern "C"
