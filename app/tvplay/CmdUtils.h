// The standalone player's command-line option layer.
//
// A command line is parsed against a table of OptionRow records (ended by a
// row whose name is null). A row names the variable it sets, an offset into
// the caller's context record, or a handler. Options the table lacks go to
// the "default" row, whose handler opt_default routes them through FFmpeg's
// option classes into the dictionaries of app/video/CodecOptions.h (codec,
// format, scaler, resampler). A second parser, split_commandline, cuts a
// command line into groups (one per input or output file) without applying
// them.
//
// Failing: bad numbers, times and log levels are logged at the fatal level
// and call exit_program(1); rows that print information and end the program
// (OPT_EXIT) call exit_program(0) once applied. exit_program never ends the
// process: it throws ExitProgramUnwind (app/video/CodecOptions.h), which the
// caller of parse_options, parse_option, write_option, split_commandline or
// parse_optgroup catches. Whatever those calls stored before unwinding
// stays; the dictionaries are emptied with uninit_opts.
//
// FFmpeg's log: show_help, show_version and show_buildconf make
// log_callback_help FFmpeg's log callback, and init_report makes it
// log_callback_report; all of them mask secrets as ffmpeg_log_callback
// (app/video/FfmpegLog.h) does. A caller that goes on after catching the
// unwind of a help row sets av_log_set_callback(ffmpeg_log_callback) again.
//
// Threads: everything runs on the thread that parses the command line, and
// the process-wide variables have no lock. The log callbacks may be called
// from any thread; the report's writes are serialised.
#pragma once

#include "app/video/CodecOptions.h"

extern "C" {
#include <libavutil/bprint.h>
}

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

extern "C" {

// OptionRow flags.
constexpr int OPT_HAS_ARG = 0x1;
constexpr int OPT_BOOL = 0x2;
constexpr int OPT_EXPERT = 0x4;
constexpr int OPT_STRING = 0x8;
constexpr int OPT_VIDEO = 0x10;
constexpr int OPT_AUDIO = 0x20;
constexpr int OPT_INT = 0x80;
constexpr int OPT_FLOAT = 0x100;
constexpr int OPT_INT64 = 0x400;
constexpr int OPT_EXIT = 0x800;
constexpr int OPT_PERFILE = 0x2000;
constexpr int OPT_OFFSET = 0x4000;
constexpr int OPT_SPEC = 0x8000;
constexpr int OPT_TIME = 0x10000;
constexpr int OPT_DOUBLE = 0x20000;
constexpr int OPT_INPUT = 0x40000;
constexpr int OPT_OUTPUT = 0x80000;

// One value of a per-stream option: the stream specifier after the option's
// ":" ("" when none) and the value in the row's type. 16 bytes.
struct SpecifiedValue {
    char* specifier;
    union {
        uint8_t* str;
        int i;
        int64_t i64;
        float f;
        double dbl;
    } u;
};

typedef int (*OptionHandler)(void* optctx, const char* opt, const char* arg);

// Where a row's value goes; which member holds it is chosen by the flags.
union OptionDestination {
    constexpr OptionDestination() : dst_ptr(nullptr) {}
    constexpr OptionDestination(std::nullptr_t) : dst_ptr(nullptr) {}
    constexpr OptionDestination(void* variable) : dst_ptr(variable) {}
    constexpr OptionDestination(OptionHandler handler) : func_arg(handler) {}
    constexpr OptionDestination(size_t offset) : off(offset) {}

    void* dst_ptr;
    OptionHandler func_arg;
    size_t off;
};

struct OptionRow {
    const char* name;
    int flags;
    OptionDestination u;
    const char* help;
    const char* argname;
};

// --- process-wide state ----------------------------------------------------

extern int hide_banner;
extern FILE* report_file;
extern int report_file_level;
extern const char program_name[];
extern const int program_birth_year;

// --- log callbacks -----------------------------------------------------------

// Writes every message, whatever its level, to standard output (masked).
void log_callback_help(void* ptr, int level, const char* fmt, va_list vl);
// FFmpeg's log while a report is open: the program's log, and the report
// file for levels up to report_file_level (masked too).
void log_callback_report(void* ptr, int level, const char* fmt, va_list vl);

// --- numbers and times -------------------------------------------------------

// The number in numstr, within [min, max] and whole for OPT_INT64 / OPT_INT;
// anything else is logged and calls exit_program(1).
double parse_number_or_die(const char* context, const char* numstr, int type, double min,
                           double max);
// A date or (is_duration) duration in microseconds; a bad one calls
// exit_program(1).
int64_t parse_time_or_die(const char* context, const char* timestr, int is_duration);

// --- option tables -----------------------------------------------------------

// The row named like name up to its first ":", or the end row (null name).
const OptionRow* find_option(const OptionRow* po, const char* name);
// Applies one option (name without "-"): the number of arguments it used
// (0 or 1), or a negative error (unknown option, missing argument, a
// handler's error).
[[nodiscard]] int parse_option(void* optctx, const char* opt, const char* arg,
                               const OptionRow* options);
[[nodiscard]] int write_option(void* optctx, const OptionRow* po, const char* opt,
                               const char* arg);
// Parses argv[1..argc-1]; plain arguments go to parse_arg_function (when
// given). A failing option calls exit_program(1).
void parse_options(void* optctx, int argc, char** argv, const OptionRow* options,
                   void (*parse_arg_function)(void* optctx, const char* arg));
// Index of the first argument naming optname, else 0.
int locate_option(int argc, char** argv, const OptionRow* options, const char* optname);
// Every per-file row must say input or output; a table that breaks this is
// reported as a broken precondition.
void check_options(const OptionRow* po);
// The early pass: log level, report file, banner switch.
void parse_loglevel(int argc, char** argv, const OptionRow* options);
void prepare_app_arguments(int* argc, char*** argv);

// --- handlers of the common rows ---------------------------------------------

int opt_loglevel(void* optctx, const char* opt, const char* arg);
int opt_report(void* optctx, const char* opt, const char* arg);
int opt_max_alloc(void* optctx, const char* opt, const char* arg);
int opt_cpuflags(void* optctx, const char* opt, const char* arg);
int opt_timelimit(void* optctx, const char* opt, const char* arg);
// Routes an option the table lacks into codec_opts, format_opts, sws_dict or
// swr_opts: 0, AVERROR_OPTION_NOT_FOUND, or the error of a refused value.
int opt_default(void* optctx, const char* opt, const char* arg);

// --- help ----------------------------------------------------------------------

void show_help_options(const OptionRow* options, const char* msg, int req_flags,
                       int rej_flags, int alt_flags);
void show_help_children(const AVClass* cls, int flags);
void show_banner(int argc, char** argv, const OptionRow* options);
void print_program_info(int flags, int level);
void print_all_libs_info(int flags, int level);
// The licence notice of the FFmpeg libraries this program links, as each
// reports it, one line at the level given.
void print_ffmpeg_notice(const char* indent, int level);
void print_error(const char* filename, int err);

// The standalone player's general help (defined with its option table).
void show_help_default(const char* opt, const char* arg);

// --- other helpers -------------------------------------------------------------

// Grows array (elem_size bytes each) from *size to new_size elements,
// zero-filling the new ones; too big or out of memory calls exit_program(1).
void* grow_array(void* array, int elem_size, int* size, int new_size);
FILE* get_preset_file(char* filename, size_t filename_size, const char* preset_name,
                      int is_path, const char* codec_name);
double get_rotation(AVStream* st);
int read_yesno(void);

// Opens the report file once (a template and level from env, FFREPORT's
// form "file=...:level=..."). Only the last path component of the expanded
// name is used, in the working directory; an empty, "." or ".." name is
// refused (-22). 0, or a negative error.
int init_report(const char* env);
void expand_filename_template(AVBPrint* bp, const char* tmpl, const struct tm* tm);
// Writes arg to the report file, quoted and escaped unless it is made only
// of letters, digits, "_", "@" and "+,-./:".
void dump_argument(const char* arg);

// --- group splitting -------------------------------------------------------------

struct OptionGroupKind {
    const char* name;
    const char* sep;
    int flags;
};

struct ParsedOption {
    const OptionRow* opt;
    const char* key;
    const char* val;
};

struct ParsedGroup {
    const OptionGroupKind* group_def;
    const char* arg;
    ParsedOption* opts;
    int nb_opts;
    AVDictionary* codec_opts;
    AVDictionary* format_opts;
    AVDictionary* resample_opts;
    AVDictionary* sws_dict;
    AVDictionary* swr_opts;
};

struct ParsedGroupList {
    const OptionGroupKind* group_def;
    ParsedGroup* groups;
    int nb_groups;
};

struct SplitContext {
    ParsedGroup global_opts;
    ParsedGroupList* groups;
    int nb_groups;
    ParsedGroup cur_group;
};

// Splits argv into the global group and groups of the given kinds (the
// first kind closes on a plain argument, the others on their separator
// option). 0, or a negative error. Free with uninit_parse_context.
[[nodiscard]] int split_commandline(SplitContext* octx, int argc, char** argv,
                                    const OptionRow* options, const OptionGroupKind* groups,
                                    int nb_groups);
void init_parse_context(SplitContext* octx, const OptionGroupKind* groups, int nb_groups);
void uninit_parse_context(SplitContext* octx);
void finish_group(SplitContext* octx, int group_idx, const char* arg);
int match_group_separator(const OptionGroupKind* groups, int nb_groups, const char* opt);
[[nodiscard]] int parse_optgroup(void* optctx, ParsedGroup* g);

// --- information printers (CmdUtilsInfo.cpp) -----------------------------------

int show_license(void* optctx, const char* opt, const char* arg);
int show_help(void* optctx, const char* opt, const char* arg);
int show_version(void* optctx, const char* opt, const char* arg);
int show_buildconf(void* optctx, const char* opt, const char* arg);
int show_formats(void* optctx, const char* opt, const char* arg);
int show_devices(void* optctx, const char* opt, const char* arg);
int show_codecs(void* optctx, const char* opt, const char* arg);
int show_decoders(void* optctx, const char* opt, const char* arg);
int show_encoders(void* optctx, const char* opt, const char* arg);
int show_bsfs(void* optctx, const char* opt, const char* arg);
int show_protocols(void* optctx, const char* opt, const char* arg);
int show_filters(void* optctx, const char* opt, const char* arg);
int show_pix_fmts(void* optctx, const char* opt, const char* arg);
int show_layouts(void* optctx, const char* opt, const char* arg);
int show_sample_fmts(void* optctx, const char* opt, const char* arg);
int show_colors(void* optctx, const char* opt, const char* arg);
int show_sources(void* optctx, const char* opt, const char* arg);
int show_sinks(void* optctx, const char* opt, const char* arg);
void print_buildconf(int flags, int level);
void show_help_codec(const char* name, int encoder);
void show_help_demuxer(const char* name);
void show_help_muxer(const char* name);

} // extern "C"

// The build's configuration options, as the banner and -buildconf print them.
inline constexpr char kTvplayConfiguration[] = "--prefix=/usr --enable-shared";

// The rows every option table of this layer starts with.
#define TVPLAY_HANDLER(fn) OptionDestination(fn)
#define COMMON_OPTION_ROWS                                                                      \
    {"L", OPT_EXIT, TVPLAY_HANDLER(show_license), "show license", nullptr},                    \
    {"h", OPT_EXIT, TVPLAY_HANDLER(show_help), "show help", "topic"},                          \
    {"?", OPT_EXIT, TVPLAY_HANDLER(show_help), "show help", "topic"},                          \
    {"help", OPT_EXIT, TVPLAY_HANDLER(show_help), "show help", "topic"},                       \
    {"-help", OPT_EXIT, TVPLAY_HANDLER(show_help), "show help", "topic"},                      \
    {"version", OPT_EXIT, TVPLAY_HANDLER(show_version), "show version", nullptr},              \
    {"buildconf", OPT_EXIT, TVPLAY_HANDLER(show_buildconf), "show build configuration",        \
     nullptr},                                                                                 \
    {"formats", OPT_EXIT, TVPLAY_HANDLER(show_formats), "show available formats", nullptr},    \
    {"devices", OPT_EXIT, TVPLAY_HANDLER(show_devices), "show available devices", nullptr},    \
    {"codecs", OPT_EXIT, TVPLAY_HANDLER(show_codecs), "show available codecs", nullptr},       \
    {"decoders", OPT_EXIT, TVPLAY_HANDLER(show_decoders), "show available decoders", nullptr}, \
    {"encoders", OPT_EXIT, TVPLAY_HANDLER(show_encoders), "show available encoders", nullptr}, \
    {"bsfs", OPT_EXIT, TVPLAY_HANDLER(show_bsfs), "show available bit stream filters",         \
     nullptr},                                                                                 \
    {"protocols", OPT_EXIT, TVPLAY_HANDLER(show_protocols), "show available protocols",        \
     nullptr},                                                                                 \
    {"filters", OPT_EXIT, TVPLAY_HANDLER(show_filters), "show available filters", nullptr},    \
    {"pix_fmts", OPT_EXIT, TVPLAY_HANDLER(show_pix_fmts), "show available pixel formats",      \
     nullptr},                                                                                 \
    {"layouts", OPT_EXIT, TVPLAY_HANDLER(show_layouts), "show standard channel layouts",       \
     nullptr},                                                                                 \
    {"sample_fmts", OPT_EXIT, TVPLAY_HANDLER(show_sample_fmts),                                \
     "show available audio sample formats", nullptr},                                          \
    {"colors", OPT_EXIT, TVPLAY_HANDLER(show_colors), "show available color names", nullptr},  \
    {"loglevel", OPT_HAS_ARG, TVPLAY_HANDLER(opt_loglevel), "set logging level", "loglevel"},  \
    {"v", OPT_HAS_ARG, TVPLAY_HANDLER(opt_loglevel), "set logging level", "loglevel"},         \
    {"report", 0, TVPLAY_HANDLER(opt_report), "generate a report", nullptr},                   \
    {"max_alloc", OPT_HAS_ARG, TVPLAY_HANDLER(opt_max_alloc),                                  \
     "set maximum size of a single allocated block", "bytes"},                                 \
    {"cpuflags", OPT_HAS_ARG | OPT_EXPERT, TVPLAY_HANDLER(opt_cpuflags),                       \
     "force specific cpu flags", "flags"},                                                     \
    {"hide_banner", OPT_BOOL | OPT_EXPERT, OptionDestination(&hide_banner),                          \
     "do not show program banner", "hide_banner"},                                             \
    {"sources", OPT_EXIT | OPT_HAS_ARG, TVPLAY_HANDLER(show_sources),                          \
     "list sources of the input device", "device"},                                            \
    {"sinks", OPT_EXIT | OPT_HAS_ARG, TVPLAY_HANDLER(show_sinks),                              \
     "list sinks of the output device", "device"}
