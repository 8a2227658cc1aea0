/*
 * Turns a command line into settings by matching each argument against a table of OptionRow
 * records ended by a row with a null name. parse_loglevel is an early pass that finds its few
 * options with locate_option, so that log level and report file are in force before parse_options
 * applies the whole line. In the main pass control runs from parse_options through parse_option
 * and find_option to write_option, which stores a converted value or calls the row's handler.
 * init_report, the report log callback and dump_argument share report_file and report_file_level.
 * The remaining functions print help and program information or serve as small helpers for
 * numbers, arrays, presets and rotation.
 */
#include "app/tvplay/CmdUtils.h"

#include "app/common/Globals.h"
#include "app/video/FfmpegLog.h"
#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/avstring.h>
#include <libavutil/cpu.h>
#include <libavutil/display.h>
#include <libavutil/eval.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/parseutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

// An int rather than a bool because write_option stores OPT_BOOL values through an int pointer.
int hide_banner = 0;
// Null until init_report has opened the file; a non-null value also makes later init_report calls
// return at once.
FILE* report_file = nullptr;
// The highest level copied into the report, independent of av_log's own level. A "level" key in
// the environment string given to init_report replaces it.
int report_file_level = AV_LOG_DEBUG;
const char program_name[] = "tvplay";
const int program_birth_year = 2003;

namespace {

// Build-time values printed by the banner and the build configuration, and
// the last folder presets are looked for in.
constexpr const char* kDataDirectory = "/usr/share/ffmpeg";
constexpr int kLastCopyrightYear = 2016;
// Includes the terminator, so one report message keeps at most 1023 characters and the rest is
// cut.
constexpr size_t kReportLineBytes = 1024;
constexpr size_t kStrippedOptionBytes = 128;
constexpr size_t kHelpNameBytes = 64;

#if defined(__clang__)
constexpr const char* kCompiler = "clang " __clang_version__;
#else
constexpr const char* kCompiler = "gcc " __VERSION__;
#endif

std::string errorText(int err) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(err, text, sizeof(text));
    return text;
}

struct LogLevelName {
    const char* name;
    int level;
};

constexpr LogLevelName kLogLevels[] = {
    {"quiet", AV_LOG_QUIET},     {"panic", AV_LOG_PANIC}, {"fatal", AV_LOG_FATAL},
    {"error", AV_LOG_ERROR},     {"warning", AV_LOG_WARNING}, {"info", AV_LOG_INFO},
    {"verbose", AV_LOG_VERBOSE}, {"debug", AV_LOG_DEBUG}, {"trace", AV_LOG_TRACE},
};

// Whether d is a whole number that a 64-bit (or 32-bit) integer holds, checked
// before any conversion so that no out-of-range cast is made.
bool isWholeInt64(double d) {
    // NaN fails every comparison and needs its own test. The upper bound is exclusive because the
    // largest int64_t has no exact double: it rounds up to 9223372036854775808.0, which no longer
    // fits.
    if (std::isnan(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
        return false;
    }
    // The cast drops the fraction, so 1.5 becomes 1, compares unequal and is refused, while 2.0
    // comes back unchanged.
    return static_cast<double>(static_cast<int64_t>(d)) == d;
}

bool isWholeInt32(double d) {
    // Both int limits are exact as doubles, so here the upper bound can be inclusive, unlike the
    // 64-bit test.
    if (std::isnan(d) || d < static_cast<double>(INT_MIN) || d > static_cast<double>(INT_MAX)) {
        return false;
    }
    return static_cast<double>(static_cast<int>(d)) == d;
}

// An option counts as found only when FFmpeg has it with flags of its own.
const AVOption* findOption(const AVClass** cls, const char* name, int searchFlags) {
    const AVOption* o = av_opt_find(cls, name, nullptr, 0, searchFlags);
    return o != nullptr && o->flags != 0 ? o : nullptr;
}

// A flags value that starts with a sign modifies earlier ones, so it is appended to the stored
// text: "+a" followed by "+b" is kept as "+a+b". A value without a sign replaces what was there.
int dictFlagsFor(const AVOption* o, const char* arg) {
    return o->type == AV_OPT_TYPE_FLAGS && (arg[0] == '-' || arg[0] == '+') ? AV_DICT_APPEND : 0;
}

// Gives null past the end, so an option that comes last on the command line is seen as having no
// argument.
const char* argumentAt(int argc, char** argv, int index) {
    return index < argc ? argv[index] : nullptr;
}

} // namespace

// --- log callbacks ---------------------------------------------------------------

void log_callback_help(void* ptr, int level, const char* fmt, va_list vl) {
    (void)ptr;
    (void)level;
    // Formatting uses up a va_list, so the measuring pass and the writing pass each work on a copy
    // of their own.
    va_list sizing;
    va_copy(sizing, vl);
    int length = vsnprintf(nullptr, 0, fmt, sizing);
    va_end(sizing);
    if (length < 0) {
        return;
    }
    // The extra byte is room for the terminator vsnprintf writes; pop_back removes it again so
    // that the string holds the message alone.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    va_list copy;
    va_copy(copy, vl);
    vsnprintf(text.data(), text.size(), fmt, copy);
    va_end(copy);
    text.pop_back();
    fputs(maskFfmpegLogLine(text).c_str(), stdout);
}

void log_callback_report(void* ptr, int level, const char* fmt, va_list vl) {
    // Player threads log too: the shared line prefix state and the report
    // file are used under one lock.
    static std::mutex reportMutex;
    // Kept between calls: av_log_format_line records here whether the last piece ended its line,
    // so a message logged in several pieces gets its prefix once.
    static int printPrefix = 1;
    va_list forLog;
    va_copy(forLog, vl);
    // The normal log gets its own copy of the arguments and runs before the lock is taken, so the
    // lock covers just the report's state.
    ffmpeg_log_callback(ptr, level, fmt, forLog);
    va_end(forLog);
    std::lock_guard<std::mutex> lock(reportMutex);
    char line[kReportLineBytes];
    va_list forReport;
    va_copy(forReport, vl);
    // Runs even for messages the level test below drops, because skipping it would leave
    // printPrefix out of step with the stream of messages.
    av_log_format_line(ptr, level, fmt, forReport, line, sizeof(line), &printPrefix);
    va_end(forReport);
    if (report_file != nullptr && ffmpegLogLevelOf(level) <= report_file_level) {
        fputs(maskFfmpegLogLine(line).c_str(), report_file);
        // Flushed per message, so the lines are in the file even if the process ends abruptly.
        fflush(report_file);
    }
}

// --- numbers and times -------------------------------------------------------------

double parse_number_or_die(const char* context, const char* numstr, int type, double min,
                           double max) {
    // The checks run in order: leftover text after the number, then the range, then wholeness for
    // the two integer types. The first failure picks the message, so "12x" is reported as not a
    // number whatever its range.
    char* tail = nullptr;
    double d = av_strtod(numstr, &tail);
    const char* error = nullptr;
    if (*tail != '\0') {
        error = "Expected number for %s but found: %s\n";
    } else if (d < min || d > max) {
        error = "The value for %s was %s which is not within %f - %f\n";
    } else if (type == OPT_INT64 && !isWholeInt64(d)) {
        error = "Expected int64 for %s but found %s\n";
    } else if (type == OPT_INT && !isWholeInt32(d)) {
        error = "Expected int for %s but found %s\n";
    } else {
        return d;
    }
    // One call serves all the formats: the shorter ones use just context and numstr, and
    // printf-style formatting ignores the surplus min and max.
    av_log(nullptr, AV_LOG_FATAL, error, context, numstr, min, max);
    // Leaves by throwing, so no return value is needed after it.
    exit_program(1);
}

// A nonzero is_duration makes av_parse_time read a time span; zero makes it read a calendar date.
// Failure unwinds through exit_program, so a returned value is a parsed one.
int64_t parse_time_or_die(const char* context, const char* timestr, int is_duration) {
    int64_t us = 0;
    if (av_parse_time(&us, timestr, is_duration) < 0) {
        av_log(nullptr, AV_LOG_FATAL, "Invalid %s value for %s: %s\n",
               is_duration ? "duration" : "date", context, timestr);
        exit_program(1);
    }
    return us;
}

// --- option tables -------------------------------------------------------------------

const OptionRow* find_option(const OptionRow* po, const char* name) {
    // Only the part before the colon names the row, so "codec:v" is looked up as "codec". The
    // specifier after it is read later by write_option.
    const char* colon = std::strchr(name, ':');
    size_t len = colon != nullptr ? static_cast<size_t>(colon - name) : std::strlen(name);
    while (po->name != nullptr) {
        // Both tests are needed: strncmp alone would let "v" match a row called "vf", and the
        // length test requires the row's name to end where the searched one does.
        if (std::strncmp(name, po->name, len) == 0 && std::strlen(po->name) == len) {
            break;
        }
        po++;
    }
    // Without a match this is the end row and not null, so callers test po->name. The table must
    // have that end row or the loop runs past it.
    return po;
}

// Stores arg as the type the row's flags select, or hands it to the row's handler. The type flags
// are tested in a fixed order and the first match wins; the handler is reached when none is set.
// Numeric and time conversions need a non-null arg, which parse_option ensures for OPT_BOOL and
// OPT_HAS_ARG rows.
int write_option(void* optctx, const OptionRow* po, const char* opt, const char* arg) {
    // An offset row points into the caller's context record, so optctx must be the record type the
    // table was written for. Other rows carry the address of a variable.
    void* dst = po->flags & (OPT_OFFSET | OPT_SPEC)
                    ? static_cast<void*>(static_cast<uint8_t*>(optctx) + po->u.off)
                    : po->u.dst_ptr;
    if (po->flags & OPT_SPEC) {
        auto** values = static_cast<SpecifiedValue**>(dst);
        // Layout rule for OPT_SPEC rows: the context record must hold the int element count
        // directly after the SpecifiedValue pointer, since the count is found by stepping one
        // pointer further.
        int* count = reinterpret_cast<int*>(values + 1);
        const char* colon = std::strchr(opt, ':');
        *values = static_cast<SpecifiedValue*>(
            grow_array(*values, sizeof(**values), count, *count + 1));
        // Every use of a per-stream option adds an entry: "-codec:v x -codec:a y" gives two, with
        // specifiers "v" and "a". The specifier is a heap copy belonging to the entry.
        char* specifier = av_strdup(colon != nullptr ? colon + 1 : "");
        if (specifier == nullptr) {
            return AVERROR(ENOMEM);
        }
        (*values)[*count - 1].specifier = specifier;
        // Taken only after grow_array, which may have moved the array. From here the value is
        // written into the new entry's union like any plain variable.
        dst = &(*values)[*count - 1].u;
    }

    if (po->flags & OPT_STRING) {
        // The new text is copied before the old is released. The old pointer goes to av_freep, so
        // a string variable must start as null or as memory from FFmpeg's allocator, never as a
        // literal. If the copy fails, the variable is left null.
        char* copy = av_strdup(arg);
        av_freep(dst);
        if (copy == nullptr) {
            return AVERROR(ENOMEM);
        }
        *static_cast<char**>(dst) = copy;
    } else if (po->flags & (OPT_BOOL | OPT_INT)) {
        *static_cast<int*>(dst) =
            static_cast<int>(parse_number_or_die(opt, arg, OPT_INT64, INT_MIN, INT_MAX));
    } else if (po->flags & OPT_INT64) {
        *static_cast<int64_t*>(dst) = static_cast<int64_t>(
            parse_number_or_die(opt, arg, OPT_INT64, -9223372036854775808.0, 9223372036854775807.0));
    } else if (po->flags & OPT_TIME) {
        *static_cast<int64_t*>(dst) = parse_time_or_die(opt, arg, 1);
    } else if (po->flags & OPT_FLOAT) {
        *static_cast<float*>(dst) =
            static_cast<float>(parse_number_or_die(opt, arg, OPT_FLOAT, -INFINITY, INFINITY));
    } else if (po->flags & OPT_DOUBLE) {
        *static_cast<double*>(dst) = parse_number_or_die(opt, arg, OPT_DOUBLE, -INFINITY, INFINITY);
    } else if (po->u.func_arg != nullptr) {
        // Handlers return a negative error code to refuse a value; zero and above count as
        // success.
        int ret = po->u.func_arg(optctx, opt, arg);
        if (ret < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Failed to set value '%s' for option '%s': %s\n",
                   arg != nullptr ? arg : "", opt, errorText(ret).c_str());
            return ret;
        }
    }
    // Comes after the row has been applied, so an information row has printed its text before the
    // unwind.
    if (po->flags & OPT_EXIT) {
        exit_program(0);
    }
    return 0;
}

// Finds the row for one option, settles its argument and applies it. The name is first searched as
// written, so a row whose own name begins with "no" wins over the negated form of another.
int parse_option(void* optctx, const char* opt, const char* arg, const OptionRow* options) {
    const OptionRow* po = find_option(options, opt);
    if (po->name == nullptr && opt[0] == 'n' && opt[1] == 'o') {
        po = find_option(options, opt + 2);
        // "-nofoo" for a boolean row "foo" is stored as "0"; the plain "-foo" takes the branch
        // below and becomes "1". Neither uses up a following argument.
        if (po->name != nullptr && (po->flags & OPT_BOOL)) {
            arg = "0";
        }
    } else if (po->flags & OPT_BOOL) {
        arg = "1";
    }
    // The catch-all row is looked up by name like any other, so a table without a "default" row
    // rejects unknown options.
    if (po->name == nullptr) {
        po = find_option(options, "default");
    }
    if (po->name == nullptr) {
        av_log(nullptr, AV_LOG_ERROR, "Unrecognized option '%s'\n", opt);
        return AVERROR(EINVAL);
    }
    if ((po->flags & OPT_HAS_ARG) && arg == nullptr) {
        av_log(nullptr, AV_LOG_ERROR, "Missing argument for option '%s'\n", opt);
        return AVERROR(EINVAL);
    }
    // arg is passed on even when the row lacks OPT_HAS_ARG. That is how "-h topic" reaches its
    // handler with an optional topic, or with null when nothing follows.
    int ret = write_option(optctx, po, opt, arg);
    if (ret < 0) {
        return ret;
    }
    // The count tells parse_options how far to move on: 1 skips the argument just used, 0 leaves
    // the next word to be read by itself.
    return (po->flags & OPT_HAS_ARG) ? 1 : 0;
}

void parse_options(void* optctx, int argc, char** argv, const OptionRow* options,
                   void (*parse_arg_function)(void* optctx, const char* arg)) {
    bool handleOptions = true;
    // Index 0 is the program's own name.
    int optindex = 1;
    while (optindex < argc) {
        const char* opt = argv[optindex++];
        // A lone "-" has nothing after the dash and counts as a plain argument.
        if (handleOptions && opt[0] == '-' && opt[1] != '\0') {
            // After "--" every later word is plain, even one that starts with a dash.
            if (opt[1] == '-' && opt[2] == '\0') {
                handleOptions = false;
                continue;
            }
            opt++;
            int ret = parse_option(optctx, opt, argumentAt(argc, argv, optindex), options);
            if (ret < 0) {
                exit_program(1);
            }
            optindex += ret;
        } else if (parse_arg_function != nullptr) {
            parse_arg_function(optctx, opt);
        }
    }
}

// Searches without applying anything, following the same naming rules as parse_option, including
// the "no" prefix. The result 0 can mean "absent" because the search starts at index 1.
int locate_option(int argc, char** argv, const OptionRow* options, const char* optname) {
    for (int i = 1; i < argc; i++) {
        const char* cur = argv[i];
        if (*cur++ != '-') {
            continue;
        }
        const OptionRow* po = find_option(options, cur);
        if (po->name == nullptr && cur[0] == 'n' && cur[1] == 'o') {
            po = find_option(options, cur + 2);
        }
        // A name the table lacks is compared as typed; a known one is compared by its row name, so
        // "hide_banner" is also found when written as "nohide_banner".
        if ((po->name == nullptr && std::strcmp(cur, optname) == 0) ||
            (po->name != nullptr && std::strcmp(optname, po->name) == 0)) {
            return i;
        }
        // Steps over the argument so that it isn't mistaken for an option: in "-loglevel -v" the
        // "-v" is a value. An unknown option is assumed to take one too.
        if (po->name == nullptr || (po->flags & OPT_HAS_ARG)) {
            i++;
        }
    }
    return 0;
}

void check_options(const OptionRow* po) {
    for (; po->name != nullptr; po++) {
        TESS_ASSERT(!(po->flags & OPT_PERFILE) || (po->flags & (OPT_INPUT | OPT_OUTPUT)),
                    "po->flags & (0x40000 | 0x80000)");
    }
}

void parse_loglevel(int argc, char** argv, const OptionRow* options) {
    int idx = locate_option(argc, argv, options, "loglevel");
    check_options(options);
    // "v" is consulted only if "loglevel" is absent, so with both present this pass applies
    // "loglevel".
    if (idx == 0) {
        idx = locate_option(argc, argv, options, "v");
    }
    if (idx != 0 && argumentAt(argc, argv, idx + 1) != nullptr) {
        opt_loglevel(nullptr, "loglevel", argv[idx + 1]);
    }
    idx = locate_option(argc, argv, options, "report");
    const char* env = getenv("FFREPORT");
    // Either the environment variable or the option starts a report. With the option alone env is
    // null and init_report uses its default name and level.
    if (env != nullptr || idx != 0) {
        init_report(env);
        // Still null when the file couldn't be opened; the command line then goes unrecorded and
        // start-up goes on.
        if (report_file != nullptr) {
            fprintf(report_file, "Command line:\n");
            for (int i = 0; i < argc; i++) {
                // A command line can carry a URL with its credentials.
                dump_argument(maskFfmpegLogLine(argv[i]).c_str());
                fputc(i < argc - 1 ? ' ' : '\n', report_file);
            }
            fflush(report_file);
        }
    }
    if (locate_option(argc, argv, options, "hide_banner") != 0) {
        hide_banner = 1;
    }
}

void prepare_app_arguments(int* argc, char*** argv) {
    (void)argc;
    (void)argv;
}

// --- handlers of the common rows ----------------------------------------------------

int opt_loglevel(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    // "repeat" switches off the merging of identical messages, and a value without it switches
    // merging on again, so each call sets this flag one way or the other.
    const char* repeat = std::strstr(arg, "repeat");
    int flags = av_log_get_flags();
    if (repeat != nullptr) {
        flags &= ~AV_LOG_SKIP_REPEATED;
    } else {
        flags |= AV_LOG_SKIP_REPEATED;
    }
    av_log_set_flags(flags);
    // Strips a leading "repeat" and one "+": "repeat+debug" leaves "debug" for the name search,
    // while "repeat" alone returns with the level unchanged.
    if (repeat == arg) {
        arg += 6;
        if (*arg == '+') {
            arg++;
        }
        if (*arg == '\0') {
            return 0;
        }
    }
    for (const LogLevelName& level : kLogLevels) {
        if (std::strcmp(level.name, arg) == 0) {
            av_log_set_level(level.level);
            return 0;
        }
    }
    char* tail = nullptr;
    long level = std::strtol(arg, &tail, 10);
    // Checked against the int range before the cast below, since a long can be wider than an int.
    if (*tail != '\0' || level < INT_MIN || level > INT_MAX) {
        av_log(nullptr, AV_LOG_FATAL,
               "Invalid loglevel \"%s\". Possible levels are numbers or:\n", arg);
        for (const LogLevelName& name : kLogLevels) {
            av_log(nullptr, AV_LOG_FATAL, "\"%s\"\n", name.name);
        }
        exit_program(1);
    }
    av_log_set_level(static_cast<int>(level));
    return 0;
}

int opt_report(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    // If parse_loglevel has already opened the report, this returns 0 and keeps that file.
    return init_report(nullptr);
}

int opt_max_alloc(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    char* tail = nullptr;
    long max = std::strtol(arg, &tail, 10);
    if (*tail != '\0') {
        av_log(nullptr, AV_LOG_FATAL, "Invalid max_alloc \"%s\".\n", arg);
        exit_program(1);
    }
    av_max_alloc(static_cast<size_t>(max));
    return 0;
}

int opt_cpuflags(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    // Parsing starts from the flags now in force and works on a copy, so a rejected string leaves
    // FFmpeg's CPU flags untouched.
    unsigned flags = static_cast<unsigned>(av_get_cpu_flags());
    int ret = av_parse_cpu_caps(&flags, arg);
    if (ret < 0) {
        return ret;
    }
    av_force_cpu_flags(static_cast<int>(flags));
    return 0;
}

int opt_timelimit(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    return 0;
}

// Offers the option to FFmpeg's classes in turn. Codec and format are both tried, since one name
// may belong to both; scaler and resampler are asked only if neither took it. The text goes into
// the matching dictionary under the name as typed.
int opt_default(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    if (arg == nullptr) {
        return AVERROR(EINVAL);
    }
    // Besides being routed as an ordinary option, these two names raise the log level at once.
    if (std::strcmp(opt, "debug") == 0 || std::strcmp(opt, "fdebug") == 0) {
        av_log_set_level(AV_LOG_DEBUG);
    }
    const char* colon = std::strchr(opt, ':');
    size_t strippedLength = colon != nullptr ? static_cast<size_t>(colon - opt) : std::strlen(opt);
    char stripped[kStrippedOptionBytes];
    // Copies the name without its specifier: for "b:v" the length is 1, the size passed is 2 and
    // the result is "b". The smaller of the two sizes keeps a long name inside the buffer.
    av_strlcpy(stripped, opt, FFMIN(sizeof(stripped), strippedLength + 1));

    const AVClass* codecClass = avcodec_get_class();
    const AVClass* formatClass = avformat_get_class();
    const AVClass* scalerClass = sws_get_class();
    const AVClass* resamplerClass = swr_get_class();
    // The searches get the address of a class pointer instead of a real object, which
    // AV_OPT_SEARCH_FAKE_OBJ permits; the other flag extends them to child classes.
    constexpr int withChildren = AV_OPT_SEARCH_CHILDREN | AV_OPT_SEARCH_FAKE_OBJ;
    bool consumed = false;
    const AVOption* o = nullptr;

    // The second attempt drops a leading media letter, so "vprofile" can be found as "profile".
    // The dictionary key keeps the letter and any specifier for whoever reads codec_opts later.
    if ((o = findOption(&codecClass, stripped, withChildren)) != nullptr ||
        ((opt[0] == 'v' || opt[0] == 'a' || opt[0] == 's') &&
         (o = findOption(&codecClass, opt + 1, AV_OPT_SEARCH_FAKE_OBJ)) != nullptr)) {
        av_dict_set(&codec_opts, opt, arg, dictFlagsFor(o, arg));
        consumed = true;
    }
    if ((o = findOption(&formatClass, opt, withChildren)) != nullptr) {
        av_dict_set(&format_opts, opt, arg, dictFlagsFor(o, arg));
        if (consumed) {
            av_log(nullptr, AV_LOG_VERBOSE, "Routing option %s to both codec and muxer layer\n",
                   opt);
        }
        consumed = true;
    }
    if (!consumed && (o = findOption(&scalerClass, opt, withChildren)) != nullptr) {
        static const char* const refused[] = {"srcw", "srch", "dstw", "dsth", "src_format",
                                              "dst_format"};
        for (const char* name : refused) {
            if (std::strcmp(opt, name) == 0) {
                av_log(nullptr, AV_LOG_ERROR,
                       "Directly using swscale dimensions/format options is not supported, "
                       "please use the -s or -pix_fmt options\n");
                return AVERROR(EINVAL);
            }
        }
        // A throwaway context tests the value, so a bad one is reported here during parsing. Only
        // the text is kept, in sws_dict.
        SwsContext* scaler = sws_alloc_context();
        int ret = scaler != nullptr ? av_opt_set(scaler, opt, arg, 0) : AVERROR(ENOMEM);
        sws_freeContext(scaler);
        if (ret < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Error setting option %s.\n", opt);
            return ret;
        }
        av_dict_set(&sws_dict, opt, arg, dictFlagsFor(o, arg));
        consumed = true;
    }
    if (!consumed && (o = findOption(&resamplerClass, opt, withChildren)) != nullptr) {
        // The same trial as for the scaler: set on a temporary context, release it, then store the
        // text.
        SwrContext* resampler = swr_alloc();
        int ret = resampler != nullptr ? av_opt_set(resampler, opt, arg, 0) : AVERROR(ENOMEM);
        swr_free(&resampler);
        if (ret < 0) {
            av_log(nullptr, AV_LOG_ERROR, "Error setting option %s.\n", opt);
            return ret;
        }
        av_dict_set(&swr_opts, opt, arg, dictFlagsFor(o, arg));
        consumed = true;
    }
    return consumed ? 0 : AVERROR_OPTION_NOT_FOUND;
}

// --- help ------------------------------------------------------------------------------

void show_help_options(const OptionRow* options, const char* msg, int req_flags,
                       int rej_flags, int alt_flags) {
    bool first = true;
    for (const OptionRow* po = options; po->name != nullptr; po++) {
        // A row is listed if it has all of req_flags, none of rej_flags and, when alt_flags is
        // nonzero, at least one of alt_flags.
        if ((po->flags & req_flags) != req_flags || (po->flags & rej_flags) ||
            (alt_flags != 0 && !(po->flags & alt_flags))) {
            continue;
        }
        // The heading waits for the first matching row, so a section without matches has no
        // heading, though its closing blank line is still printed.
        if (first) {
            tess::logToStdout("%s\n", msg);
            first = false;
        }
        char name[kHelpNameBytes];
        av_strlcpy(name, po->name, sizeof(name));
        if (po->argname != nullptr) {
            av_strlcatf(name, sizeof(name), " %s", po->argname);
        }
        tess::logToStdout("-%-17s  %s\n", name, po->help != nullptr ? po->help : "");
    }
    tess::logToStdout("\n");
}

void show_help_children(const AVClass* cls, int flags) {
    if (cls->option != nullptr) {
        // av_opt_show2 expects an object whose first field is a class pointer; the address of the
        // local cls has that shape.
        av_opt_show2(&cls, nullptr, flags, 0);
        tess::logToStdout("\n");
    }
    void* iter = nullptr;
    const AVClass* child = nullptr;
    while ((child = av_opt_child_class_iterate(cls, &iter)) != nullptr) {
        // Goes depth first, so each class's options come before those of its children.
        show_help_children(child, flags);
    }
}

void show_banner(int argc, char** argv, const OptionRow* options) {
    if (hide_banner || locate_option(argc, argv, options, "version") != 0) {
        return;
    }
    print_program_info(9, AV_LOG_INFO);
}

void print_program_info(int flags, int level) {
    const char* indent = (flags & 1) ? "  " : "";
    av_log(nullptr, level, "%s version %s", program_name, VERSION.c_str());
    if (flags & 8) {
        av_log(nullptr, level, " Copyright (c) %d-%d the %s developers", program_birth_year,
               kLastCopyrightYear, program_name);
    }
    av_log(nullptr, level, "\n");
    av_log(nullptr, level, "%sbuilt with %s\n", indent, kCompiler);
    av_log(nullptr, level, "%sconfiguration: %s\n", indent, kTvplayConfiguration);
    print_ffmpeg_notice(indent, level);
}

void print_all_libs_info(int flags, int level) {
    (void)flags;
    (void)level;
}

void print_ffmpeg_notice(const char* indent, int level) {
    struct Library {
        const char* name;
        const char* (*license)();
    };
    static const Library libraries[] = {
        {"libavutil", avutil_license},       {"libavcodec", avcodec_license},
        {"libavformat", avformat_license},   {"libavdevice", avdevice_license},
        {"libswscale", swscale_license},     {"libswresample", swresample_license},
    };
    std::string notice;
    for (const Library& library : libraries) {
        // The separator is added before each entry but the first, giving "libavutil (...),
        // libavcodec (...)" with no trailing comma.
        notice += notice.empty() ? "" : ", ";
        notice += library.name;
        notice += " (";
        notice += library.license();
        notice += ")";
    }
    av_log(nullptr, level, "%suses the FFmpeg libraries %s\n", indent, notice.c_str());
}

void print_error(const char* filename, int err) {
    char text[128];
    const char* description = text;
    // A negative result means FFmpeg has no text for the code, so it is turned back into an errno
    // value and described by the C library.
    if (av_strerror(err, text, sizeof(text)) < 0) {
        description = strerror(AVUNERROR(err));
    }
    av_log(nullptr, AV_LOG_ERROR, "%s: %s\n", filename, description);
}

// --- other helpers -----------------------------------------------------------------------

void* grow_array(void* array, int elem_size, int* size, int new_size) {
    // Keeps the byte count within an int: with 16-byte elements, a new_size of 134217727 or more
    // is refused.
    if (elem_size <= 0 || new_size >= INT_MAX / elem_size) {
        av_log(nullptr, AV_LOG_ERROR, "Array too big.\n");
        exit_program(1);
    }
    if (*size >= new_size) {
        return array;
    }
    auto* grown = static_cast<uint8_t*>(av_realloc_array(array, new_size, elem_size));
    if (grown == nullptr) {
        av_log(nullptr, AV_LOG_ERROR, "Could not alloc buffer.\n");
        exit_program(1);
    }
    // Uses the old count to find where the new elements begin, so *size may be updated only
    // afterwards. Callers such as write_option rely on the zeroed tail.
    std::memset(grown + static_cast<size_t>(*size) * elem_size, 0,
                static_cast<size_t>(new_size - *size) * elem_size);
    *size = new_size;
    return grown;
}

FILE* get_preset_file(char* filename, size_t filename_size, const char* preset_name,
                      int is_path, const char* codec_name) {
    // With is_path set, preset_name is opened as given and no folder is searched. In both modes
    // filename ends up holding the last path tried, and the caller closes the returned file.
    if (is_path) {
        av_strlcpy(filename, preset_name, filename_size);
        return fopen(filename, "r");
    }
    // Searched in this order, the first file that opens winning; an unset environment variable
    // skips its folder. For preset "fast" and codec "libx264", the HOME step tries
    // ".ffmpeg/fast.ffpreset" and then ".ffmpeg/libx264-fast.ffpreset".
    const char* bases[] = {getenv("FFMPEG_DATADIR"), getenv("HOME"), kDataDirectory};
    const char* suffixes[] = {"", "/.ffmpeg", ""};
    FILE* f = nullptr;
    for (int i = 0; i < 3 && f == nullptr; i++) {
        if (bases[i] == nullptr) {
            continue;
        }
        snprintf(filename, filename_size, "%s%s/%s.ffpreset", bases[i], suffixes[i], preset_name);
        f = fopen(filename, "r");
        if (f == nullptr && codec_name != nullptr) {
            snprintf(filename, filename_size, "%s%s/%s-%s.ffpreset", bases[i], suffixes[i],
                     codec_name, preset_name);
            f = fopen(filename, "r");
        }
    }
    return f;
}

double get_rotation(AVStream* st) {
    const AVDictionaryEntry* rotate = av_dict_get(st->metadata, "rotate", nullptr, 0);
    double theta = 0;
    if (rotate != nullptr && *rotate->value != '\0' && std::strcmp(rotate->value, "0") != 0) {
        char* tail = nullptr;
        theta = av_strtod(rotate->value, &tail);
        // Text after the number voids the tag, which lets the display matrix below decide.
        if (*tail != '\0') {
            theta = 0;
        }
    }
    const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    // The matrix counts only when the tag gave no angle. Its sign is flipped because
    // av_display_rotation_get measures counterclockwise.
    if (matrix != nullptr && theta == 0) {
        theta = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    }
    // Brings the angle into the range from -0.9 up to 359.1, so -90 becomes 270 while 359.5
    // becomes -0.5. The 0.9 margin keeps angles just under a full turn next to 0.
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    // Warns when the angle is more than 2 degrees from the nearest quarter turn: 88.5 passes, 45
    // does not. The angle is returned either way.
    if (std::fabs(theta - 90 * std::round(theta / 90)) > 2) {
        av_log(nullptr, AV_LOG_WARNING,
               "Odd rotation angle.\n"
               "If you want to help, upload a sample of this file to the FFmpeg project's "
               "upload site and contact its developers' mailing list.\n");
    }
    return theta;
}

int read_yesno(void) {
    int c = getchar();
    int yes = c != EOF && av_toupper(static_cast<unsigned>(c)) == 'Y';
    // The first character decides; the rest of the line is read away so that it can't answer the
    // next question. End of input counts as no.
    while (c != '\n' && c != EOF) {
        c = getchar();
    }
    return yes;
}

// --- the report file ---------------------------------------------------------------------

void expand_filename_template(AVBPrint* bp, const char* tmpl, const struct tm* tm) {
    int c;
    while ((c = *(tmpl++)) != '\0') {
        if (c == '%') {
            // Reads the letter after "%". A "%" at the very end stops the expansion, and an
            // unknown letter is dropped together with its "%".
            if ((c = *(tmpl++)) == '\0') {
                break;
            }
            switch (c) {
            case 'p':
                av_bprintf(bp, "%s", program_name);
                break;
            case 't':
                // struct tm counts years from 1900 and months from 0, hence the + 1900 and + 1.
                // The fixed widths make names sort by time.
                av_bprintf(bp, "%04d%02d%02d-%02d%02d%02d", tm->tm_year + 1900, tm->tm_mon + 1,
                           tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec);
                break;
            case '%':
                av_bprint_chars(bp, '%', 1);
                break;
            default:
                break;
            }
        } else {
            av_bprint_chars(bp, static_cast<char>(c), 1);
        }
    }
}

int init_report(const char* env) {
    if (report_file != nullptr) {
        return 0;
    }
    time_t now = time(nullptr);
    struct tm local = {};
    // Taken once, so the time in the file name and the one in the opening message are the same.
    localtime_r(&now, &local);

    char* filenameTemplate = nullptr;
    int count = 0;
    while (env != nullptr && *env != '\0') {
        char* key = nullptr;
        char* value = nullptr;
        int ret = av_opt_get_key_value(&env, "=", ":", 0, &key, &value);
        if (ret < 0) {
            // A string that doesn't begin with a key=value pair is accepted quietly and just turns
            // the report on with defaults. A malformed piece after a good pair is logged, and the
            // pairs before it stay in effect.
            if (count != 0) {
                av_log(nullptr, AV_LOG_ERROR, "Failed to parse FFREPORT environment variable: %s\n",
                       errorText(ret).c_str());
            }
            break;
        }
        // Steps over the ":" at which the pair ended; at the end of the string there is nothing to
        // skip.
        if (*env != '\0') {
            env++;
        }
        count++;
        if (std::strcmp(key, "file") == 0) {
            // Takes over the value's memory, and the null keeps the av_free below from releasing
            // it. If "file" is given twice, the last one wins.
            av_free(filenameTemplate);
            filenameTemplate = value;
            value = nullptr;
        } else if (std::strcmp(key, "level") == 0) {
            char* tail = nullptr;
            long level = std::strtol(value, &tail, 10);
            if (*tail != '\0' || level < INT_MIN || level > INT_MAX) {
                av_log(nullptr, AV_LOG_FATAL, "Invalid report file level\n");
                // Released by hand before exit_program, since its unwind doesn't free these raw
                // pointers.
                av_free(key);
                av_free(value);
                av_free(filenameTemplate);
                exit_program(1);
            }
            report_file_level = static_cast<int>(level);
        } else {
            av_log(nullptr, AV_LOG_ERROR, "Unknown key '%s' in FFREPORT\n", key);
        }
        av_free(value);
        av_free(key);
    }

    AVBPrint name;
    av_bprint_init(&name, 0, AV_BPRINT_SIZE_AUTOMATIC);
    expand_filename_template(&name, filenameTemplate != nullptr ? filenameTemplate : "%p-%t.log",
                             &local);
    av_free(filenameTemplate);
    // The automatic size confines the text to the AVBPrint's internal buffer, so a name too long
    // for it also ends here instead of being used cut short.
    if (!av_bprint_is_complete(&name)) {
        av_log(nullptr, AV_LOG_ERROR, "Out of memory building report file name\n");
        av_bprint_finalize(&name, nullptr);
        return AVERROR(ENOMEM);
    }
    // The template comes from the environment: it names a file in the
    // working directory, never a path elsewhere.
    std::string fileName = name.str;
    av_bprint_finalize(&name, nullptr);
    // "logs/run.log" becomes "run.log", and "logs/" becomes empty and is refused by the next test.
    size_t slash = fileName.find_last_of('/');
    if (slash != std::string::npos) {
        fileName.erase(0, slash + 1);
    }
    if (fileName.empty() || fileName == "." || fileName == "..") {
        av_log(nullptr, AV_LOG_ERROR, "Refused report file name \"%s\"\n", fileName.c_str());
        return AVERROR(EINVAL);
    }
    report_file = fopen(fileName.c_str(), "w");
    if (report_file == nullptr) {
        // Saved at once, because logging may itself change errno.
        int err = errno;
        av_log(nullptr, AV_LOG_ERROR, "Failed to open report \"%s\": %s\n", fileName.c_str(),
               strerror(err));
        return AVERROR(err);
    }
    // Installed only when the file is open, so a failed report leaves the earlier callback in
    // place. The message that follows is the first to pass through it.
    av_log_set_callback(log_callback_report);
    av_log(nullptr, AV_LOG_INFO,
           "%s started on %04d-%02d-%02d at %02d:%02d:%02d\nReport written to \"%s\"\n",
           program_name, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
           local.tm_min, local.tm_sec, fileName.c_str());
    return 0;
}

void dump_argument(const char* arg) {
    FILE* out = report_file;
    if (out == nullptr) {
        return;
    }
    // Read as unsigned so that bytes from 0x80 up compare above '~' and print as two hex digits; a
    // signed char could turn them negative.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(arg);
    for (; *p != '\0'; p++) {
        // The range '+' to ':' covers "+,-./", the digits and ":", and '@' to 'Z' adds "@" and the
        // capitals. The loop stops at the first byte outside the set, so reaching the terminator
        // means no quotes are needed.
        if (!((*p >= '+' && *p <= ':') || (*p >= '@' && *p <= 'Z') || *p == '_' ||
              (*p >= 'a' && *p <= 'z'))) {
            break;
        }
    }
    if (*p == '\0') {
        fputs(arg, out);
        return;
    }
    fputc('"', out);
    for (p = reinterpret_cast<const unsigned char*>(arg); *p != '\0'; p++) {
        // These four keep a special meaning inside a shell's double quotes, so "a $b" is written
        // as "a \$b" within the quotes.
        if (*p == '\\' || *p == '"' || *p == '$' || *p == '`') {
            fprintf(out, "\\%c", *p);
        } else if (*p < ' ' || *p > '~') {
            fprintf(out, "\\x%02x", *p);
        } else {
            fputc(*p, out);
        }
    }
    fputc('"', out);
}
