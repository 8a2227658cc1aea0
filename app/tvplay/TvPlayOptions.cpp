// The standalone player's settings, its option handlers and its option
// table.
#include "app/tvplay/TvPlay.h"

#include "app/video/PacketDecoder.h"
#include "app/video/PlayerDecoders.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/parseutils.h>
#include <libswscale/swscale.h>
}

#include <climits>
#include <cstring>

namespace {

// Start values of the settings, named once.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr int kFullScreenWidth = 320;
constexpr int kFullScreenHeight = 480;
constexpr int kRdftSpeedMsecs = 20;

// "-i" names the input; the file name comes as a plain argument anyway.
int readInputFileFlag = 0;

// Frees a string setting an option stored (av_strdup) and clears it.
void freeSetting(char** setting) {
    // av_freep releases the string and nulls the pointer in one step. A setting that was never
    // given is null already, and freeing null does nothing, so the reset can call this for unset
    // options too.
    av_freep(setting);
}
// Overload for settings declared as const char*, such as input_filename and the codec names. The
// text is still heap memory owned by the setting, so the const has to be cast away to release it.
void freeSetting(const char** setting) {
    char* owned = const_cast<char*>(*setting);
    // This clears just the local copy of the pointer, which is why the setting itself is nulled
    // separately afterwards.
    av_freep(&owned);
    *setting = nullptr;
}

// An option value given by name.
struct NamedValue {
    // Points at a string literal in the tables below, so a row owns nothing and must not be freed.
    const char* name;
    int value;
};

// Sets *value to the value named arg; false, leaving it, when none is.
template <size_t N>
bool valueOfName(const NamedValue (&table)[N], const char* arg, int* value) {
    // The array is taken by reference, so its length comes from the type and a table needs no end
    // marker. Names must match exactly, including case: "audio" is found, "Audio" is not.
    for (const NamedValue& row : table) {
        if (!std::strcmp(row.name, arg)) {
            *value = row.value;
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

const AVInputFormat* file_iformat = nullptr;
// Heap copy made by opt_input_file and released by reset_tvplay_settings. Null means that no input
// has been named yet.
const char* input_filename = nullptr;
int screen_width = 0;
int screen_height = 0;
int default_width = kDefaultWidth;
int default_height = kDefaultHeight;
int is_full_screen = 0;
int fs_screen_width = kFullScreenWidth;
int fs_screen_height = kFullScreenHeight;
int audio_disable = 0;
int video_disable = 0;
// Subtitles start switched off; chooseStreams then leaves out its search for a best matching
// subtitle stream.
int subtitle_disable = 1;
int display_disable = 0;
// Indexed by AVMediaType. A null entry means no wish for that kind of stream, and a filled one is
// a heap string the setting owns.
char* wanted_stream_spec[AVMEDIA_TYPE_NB] = {nullptr};
// In microseconds. The marker AV_NOPTS_VALUE stands for "not given", so that 0 stays usable as a
// real position.
int64_t start_time = AV_NOPTS_VALUE;
int64_t duration = AV_NOPTS_VALUE;
// -1 means undecided: openInput replaces it with 0 or 1 according to the container, unless the
// option has already set it.
int seek_by_bytes = -1;
int show_status = 1;
int genpts = 0;
int av_sync_type = AV_SYNC_VIDEO_MASTER;
int autoexit = 0;
// Number of plays, with 0 for endless. readLoop counts this variable itself down, so after a
// looped playback it no longer holds what the user gave.
int loop = 1;
int framedrop = -1;
// -1 lets openInput switch to 1 for a realtime input. An explicit 0 keeps the queue limit even
// then.
int infinite_buffer = -1;
char* window_title = nullptr;
int rdftspeed_msecs = kRdftSpeedMsecs;
int show_mode = SHOW_MODE_NONE;
int sws_flags = SWS_BICUBIC;
int server_play = 0;
int exit_on_keydown = 0;
int exit_on_mousedown = 0;
int autorotate = 1;
int cursor_hidden = 0;
int64_t cursor_last_shown = 0;

// Brings the globals back to their start values between playbacks. This matters even without new
// options, because the stream thread writes to seek_by_bytes, infinite_buffer and loop while it
// runs. Call it only when no stream thread is running: that thread reads input_filename and
// wanted_stream_spec, whose strings are freed here. A new setting needs its start value both at
// its definition and in this function.
void reset_tvplay_settings(void) {
    file_iformat = nullptr;
    freeSetting(&input_filename);
    screen_width = screen_height = 0;
    default_width = kDefaultWidth;
    default_height = kDefaultHeight;
    is_full_screen = 0;
    fs_screen_width = kFullScreenWidth;
    fs_screen_height = kFullScreenHeight;
    audio_disable = video_disable = 0;
    subtitle_disable = 1;
    display_disable = 0;
    for (char*& spec : wanted_stream_spec) {
        freeSetting(&spec);
    }
    start_time = duration = AV_NOPTS_VALUE;
    seek_by_bytes = -1;
    show_status = 1;
    // fast, decoder_reorder_pts, lowres and the three codec names are not defined with the
    // settings above, yet the option table writes to them, so they are reset here as well.
    fast = 0;
    genpts = 0;
    decoder_reorder_pts = -1;
    lowres = 0;
    av_sync_type = AV_SYNC_VIDEO_MASTER;
    autoexit = 0;
    loop = 1;
    framedrop = -1;
    infinite_buffer = -1;
    freeSetting(&window_title);
    rdftspeed_msecs = kRdftSpeedMsecs;
    show_mode = SHOW_MODE_NONE;
    sws_flags = SWS_BICUBIC;
    freeSetting(&audio_codec_name);
    freeSetting(&video_codec_name);
    freeSetting(&subtitle_codec_name);
    server_play = 0;
    exit_on_keydown = exit_on_mousedown = 0;
    autorotate = 1;
    readInputFileFlag = 0;
}

int opt_frame_size(void* optctx, const char*, const char* arg) {
    av_log(nullptr, AV_LOG_WARNING, "Option -s is deprecated, use -video_size.\n");
    // The value passes unchanged to the generic handler under the newer option name, and that
    // handler's result decides whether the option is accepted.
    return opt_default(optctx, "video_size", arg);
}

int opt_width(void*, const char* opt, const char* arg) {
    // The bounds keep the parsed number inside the range of int, so the cast cannot overflow. They
    // also rule out 0, which is the start value for "no width forced".
    screen_width = static_cast<int>(parse_number_or_die(opt, arg, OPT_INT64, 1, INT_MAX));
    return 0;
}

int opt_height(void*, const char* opt, const char* arg) {
    screen_height = static_cast<int>(parse_number_or_die(opt, arg, OPT_INT64, 1, INT_MAX));
    return 0;
}

int opt_format(void*, const char*, const char* arg) {
    // The result points to a static descriptor of libavformat, so the reset simply nulls it and
    // frees nothing. An unknown name leaves the setting null and makes the option fail.
    file_iformat = av_find_input_format(arg);
    if (!file_iformat) {
        av_log(nullptr, AV_LOG_FATAL, "Unknown input format: %s\n", arg);
        return AVERROR(EINVAL);
    }
    return 0;
}

int opt_frame_pix_fmt(void* optctx, const char*, const char* arg) {
    av_log(nullptr, AV_LOG_WARNING, "Option -pix_fmt is deprecated, use -pixel_format.\n");
    return opt_default(optctx, "pixel_format", arg);
}

int opt_sync(void*, const char* opt, const char* arg) {
    static const NamedValue kSyncTypes[] = {
        {"audio", AV_SYNC_AUDIO_MASTER}, {"video", AV_SYNC_VIDEO_MASTER}, {"ext", AV_SYNC_EXTERNAL_CLOCK}};
    // valueOfName writes only on a match, so an unknown name is logged and the current sync type
    // stays in force. The option still counts as handled.
    if (!valueOfName(kSyncTypes, arg, &av_sync_type)) {
        av_log(nullptr, AV_LOG_ERROR, "Unknown value for %s: %s\n", opt, arg);
    }
    return 0;
}

int opt_seek(void*, const char* opt, const char* arg) {
    // The last argument asks for a duration rather than a calendar date. The result is in
    // microseconds: both "90" and "00:01:30" give 90000000.
    start_time = parse_time_or_die(opt, arg, 1);
    return 0;
}

int opt_duration(void*, const char* opt, const char* arg) {
    duration = parse_time_or_die(opt, arg, 1);
    return 0;
}

int opt_show_mode(void*, const char* opt, const char* arg) {
    static const NamedValue kShowModes[] = {
        {"video", SHOW_MODE_VIDEO}, {"waves", SHOW_MODE_WAVES}, {"rdft", SHOW_MODE_RDFT}};
    // Names are tried first, then the text is read as a number from 0 to SHOW_MODE_RDFT. By the
    // numbering in the help text, "waves" and "1" select the same mode.
    if (!valueOfName(kShowModes, arg, &show_mode)) {
        show_mode = static_cast<int>(parse_number_or_die(opt, arg, OPT_INT, 0, SHOW_MODE_RDFT));
    }
    return 0;
}

// The first name wins: a second plain argument is logged and dropped, so the string already stored
// is neither replaced nor leaked.
void opt_input_file(void*, const char* filename) {
    if (input_filename) {
        av_log(nullptr, AV_LOG_FATAL,
               "Argument '%s' provided as input filename, but '%s' was already specified.\n", filename,
               input_filename);
        return;
    }
    // "-" is the usual command line sign for standard input, which libavformat opens under the
    // name "pipe:".
    if (!std::strcmp(filename, "-")) {
        filename = "pipe:";
    }
    input_filename = av_strdup(filename);
}

// Needs the option name with its specifier, since the part after the colon selects the decoder
// setting. "codec:v" with the argument "h264" sets video_codec_name to "h264". Only the first
// letter counts, so "codec:video" does the same, while "codec:" with nothing behind the colon ends
// in the error of the default case.
int opt_codec(void*, const char* opt, const char* arg) {
    const char* spec = std::strchr(opt, ':');
    if (!spec) {
        av_log(nullptr, AV_LOG_ERROR, "No media specifier was specified in '%s' in option '%s'\n", arg, opt);
        return AVERROR(EINVAL);
    }
    spec++;
    const char** target = nullptr;
    switch (spec[0]) {
    case 'a':
        target = &audio_codec_name;
        break;
    case 's':
        target = &subtitle_codec_name;
        break;
    case 'v':
        target = &video_codec_name;
        break;
    default:
        av_log(nullptr, AV_LOG_ERROR, "Invalid media specifier '%s' in option '%s'\n", spec, opt);
        return AVERROR(EINVAL);
    }
    // The copy is made before the old string is freed, so running out of memory leaves the earlier
    // decoder choice intact.
    char* copy = av_strdup(arg);
    if (!copy) {
        return AVERROR(ENOMEM);
    }
    freeSetting(target);
    *target = copy;
    return 0;
}

// The address loses its type here, so the compiler cannot check it against the flags. A row with
// OPT_BOOL or OPT_INT must name an int, and a row with OPT_STRING a char pointer that owns heap
// memory.
#define TVPLAY_VARIABLE(v) OptionDestination(static_cast<void*>(&(v)))

// The row with the null name ends the table and must stay last, because readers get no length. The
// same rows feed the help, where OPT_EXPERT moves an option from the main to the advanced list.
// Rows with a handler do their own parsing, the others are stored straight into the variable.
const OptionRow options[] = {
    COMMON_OPTION_ROWS,
    {"x", OPT_HAS_ARG, TVPLAY_HANDLER(opt_width), "force displayed width", "width"},
    {"y", OPT_HAS_ARG, TVPLAY_HANDLER(opt_height), "force displayed height", "height"},
    {"s", OPT_HAS_ARG | OPT_VIDEO, TVPLAY_HANDLER(opt_frame_size), "set frame size (WxH or abbreviation)", "size"},
    {"fs", OPT_BOOL, TVPLAY_VARIABLE(is_full_screen), "force full screen", nullptr},
    {"an", OPT_BOOL, TVPLAY_VARIABLE(audio_disable), "disable audio", nullptr},
    {"vn", OPT_BOOL, TVPLAY_VARIABLE(video_disable), "disable video", nullptr},
    {"sn", OPT_BOOL, TVPLAY_VARIABLE(subtitle_disable), "disable subtitling", nullptr},
    {"ast", OPT_STRING | OPT_HAS_ARG | OPT_EXPERT, TVPLAY_VARIABLE(wanted_stream_spec[AVMEDIA_TYPE_AUDIO]),
     "select desired audio stream", "stream_specifier"},
    {"vst", OPT_STRING | OPT_HAS_ARG | OPT_EXPERT, TVPLAY_VARIABLE(wanted_stream_spec[AVMEDIA_TYPE_VIDEO]),
     "select desired video stream", "stream_specifier"},
    {"sst", OPT_STRING | OPT_HAS_ARG | OPT_EXPERT, TVPLAY_VARIABLE(wanted_stream_spec[AVMEDIA_TYPE_SUBTITLE]),
     "select desired subtitle stream", "stream_specifier"},
    {"ss", OPT_HAS_ARG, TVPLAY_HANDLER(opt_seek), "seek to a given position in seconds", "pos"},
    {"t", OPT_HAS_ARG, TVPLAY_HANDLER(opt_duration), "play  \"duration\" seconds of audio/video", "duration"},
    {"bytes", OPT_INT | OPT_HAS_ARG, TVPLAY_VARIABLE(seek_by_bytes), "seek by bytes 0=off 1=on -1=auto", "val"},
    {"nodisp", OPT_BOOL, TVPLAY_VARIABLE(display_disable), "disable graphical display", nullptr},
    {"f", OPT_HAS_ARG, TVPLAY_HANDLER(opt_format), "force format", "fmt"},
    {"pix_fmt", OPT_HAS_ARG | OPT_EXPERT | OPT_VIDEO, TVPLAY_HANDLER(opt_frame_pix_fmt), "set pixel format",
     "format"},
    {"stats", OPT_BOOL | OPT_EXPERT, TVPLAY_VARIABLE(show_status), "show status", ""},
    {"fast", OPT_BOOL | OPT_EXPERT, TVPLAY_VARIABLE(fast), "non spec compliant optimizations", ""},
    {"genpts", OPT_BOOL | OPT_EXPERT, TVPLAY_VARIABLE(genpts), "generate pts", ""},
    {"drp", OPT_INT | OPT_HAS_ARG | OPT_EXPERT, TVPLAY_VARIABLE(decoder_reorder_pts),
     "let decoder reorder pts 0=off 1=on -1=auto", ""},
    {"lowres", OPT_INT | OPT_HAS_ARG | OPT_EXPERT, TVPLAY_VARIABLE(lowres), "", ""},
    {"sync", OPT_HAS_ARG | OPT_EXPERT, TVPLAY_HANDLER(opt_sync), "set audio-video sync. type (type=audio/video/ext)",
     "type"},
    {"autoexit", OPT_BOOL | OPT_EXPERT, TVPLAY_VARIABLE(autoexit), "exit at the end", ""},
    {"exitonkeydown", OPT_BOOL | OPT_EXPERT, TVPLAY_VARIABLE(exit_on_keydown), "exit on key down", ""},
    {"exitonmousedown", OPT_BOOL | OPT_EXPERT, TVPLAY_VARIABLE(exit_on_mousedown), "exit on mouse down", ""},
    {"loop", OPT_INT | OPT_HAS_ARG | OPT_EXPERT, TVPLAY_VARIABLE(loop),
     "set number of times the playback shall be looped", "loop count"},
    {"framedrop", OPT_BOOL | OPT_EXPERT, TVPLAY_VARIABLE(framedrop), "drop frames when cpu is too slow", ""},
    {"infbuf", OPT_BOOL | OPT_EXPERT, TVPLAY_VARIABLE(infinite_buffer),
     "don't limit the input buffer size (useful with realtime streams)", ""},
    {"window_title", OPT_STRING | OPT_HAS_ARG, TVPLAY_VARIABLE(window_title), "set window title", "window title"},
    {"rdftspeed", OPT_INT | OPT_HAS_ARG | OPT_AUDIO | OPT_EXPERT, TVPLAY_VARIABLE(rdftspeed_msecs), "rdft speed",
     "msecs"},
    {"showmode", OPT_HAS_ARG, TVPLAY_HANDLER(opt_show_mode), "select show mode (0 = video, 1 = waves, 2 = RDFT)",
     "mode"},
    {"default", OPT_HAS_ARG | OPT_AUDIO | OPT_VIDEO | OPT_EXPERT, TVPLAY_HANDLER(opt_default),
     "generic catch all option", ""},
    {"i", OPT_BOOL, TVPLAY_VARIABLE(readInputFileFlag), "read specified file", "input_file"},
    {"codec", OPT_HAS_ARG, TVPLAY_HANDLER(opt_codec), "force decoder", "decoder_name"},
    {"acodec", OPT_HAS_ARG | OPT_STRING | OPT_EXPERT, TVPLAY_VARIABLE(audio_codec_name), "force audio decoder",
     "decoder_name"},
    {"scodec", OPT_HAS_ARG | OPT_STRING | OPT_EXPERT, TVPLAY_VARIABLE(subtitle_codec_name), "force subtitle decoder",
     "decoder_name"},
    {"vcodec", OPT_HAS_ARG | OPT_STRING | OPT_EXPERT, TVPLAY_VARIABLE(video_codec_name), "force video decoder",
     "decoder_name"},
    {"autorotate", OPT_BOOL, TVPLAY_VARIABLE(autorotate), "automatically rotate video", ""},
    {nullptr, 0, OptionDestination(), nullptr, nullptr},
};

}  // extern "C"

// Goes through av_log instead of printing directly, so the callback that show_help_default
// installs beforehand decides where these lines end up.
extern "C" void show_usage(void) {
    av_log(nullptr, AV_LOG_INFO, "Simple media player\n");
    av_log(nullptr, AV_LOG_INFO, "usage: %s [options] input_file\n", program_name);
    av_log(nullptr, AV_LOG_INFO, "\n");
}
