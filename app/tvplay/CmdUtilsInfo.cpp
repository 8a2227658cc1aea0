// The information printers and help topics of the common option rows. All
// print to standard output; each row that reaches them then ends the
// program (exit_program(0), which unwinds).
#include "app/tvplay/CmdUtils.h"

#include "engine/base/Log.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavcodec/bsf.h>
#include <libavdevice/avdevice.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/parseutils.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Prints the listings and help topics by walking the tables that the FFmpeg libraries expose. Of
// the functions taking optctx, opt and arg, only show_help, show_sources and show_sinks read arg.
// show_help splits it into a topic and a name and passes them to a helper for that topic. The
// other two share listDevices, which splits off a device name and options and calls a printer for
// each matching device. Many of the walks keep their position in an opaque pointer that has to
// start as null.
constexpr int kChannelBits = 63;

// A format without a private class has no category to test and so counts as an ordinary file
// format.
bool is_device(const AVClass* avclass) {
    if (avclass == nullptr) {
        return false;
    }
    return AV_IS_INPUT_DEVICE(avclass->category) || AV_IS_OUTPUT_DEVICE(avclass->category);
}

// Prints the formats in name order without collecting or sorting them. Each round scans all muxers
// and demuxers for the smallest name greater than the last one printed, so a name found in both
// tables gives one row with both letters.
int show_formats_devices(bool deviceOnly) {
    if (deviceOnly) {
        // Device formats show up in the iterators below only after this registration.
        avdevice_register_all();
    }
    tess::logToStdout("%s\n"
           " D. = Demuxing supported\n"
           " .E = Muxing supported\n"
           " --\n",
           deviceOnly ? "Devices:" : "File formats:");
    // A starting bound, not a format: a name has to sort after it to be listed, as "3gp" does.
    std::string lastName = "000";
    for (;;) {
        bool decode = false;
        bool encode = false;
        const char* name = nullptr;
        const char* longName = nullptr;
        void* opaque = nullptr;
        const AVOutputFormat* ofmt = nullptr;
        while ((ofmt = av_muxer_iterate(&opaque)) != nullptr) {
            if (deviceOnly && !is_device(ofmt->priv_class)) {
                continue;
            }
            // Both tests are strict, so the name printed last can't be picked again and the outer
            // loop moves forward every round.
            if ((name == nullptr || std::strcmp(ofmt->name, name) < 0) &&
                std::strcmp(ofmt->name, lastName.c_str()) > 0) {
                name = ofmt->name;
                longName = ofmt->long_name;
                encode = true;
            }
        }
        opaque = nullptr;
        const AVInputFormat* ifmt = nullptr;
        while ((ifmt = av_demuxer_iterate(&opaque)) != nullptr) {
            if (deviceOnly && !is_device(ifmt->priv_class)) {
                continue;
            }
            if ((name == nullptr || std::strcmp(ifmt->name, name) < 0) &&
                std::strcmp(ifmt->name, lastName.c_str()) > 0) {
                name = ifmt->name;
                longName = ifmt->long_name;
                // This demuxer sorts before the muxer chosen so far, so the muxer's flag no longer
                // applies. With muxer "avi" as the candidate, demuxer "aac" takes over and the row
                // starts again without E.
                encode = false;
            }
            if (name != nullptr && std::strcmp(ifmt->name, name) == 0) {
                // Covers both a demuxer just chosen and one that shares its name with the chosen
                // muxer; the latter keeps the muxer's long name.
                decode = true;
            }
        }
        // Nothing sorts after lastName any more, so every format has been printed.
        if (name == nullptr) {
            break;
        }
        // Must be set before the next round, which would otherwise find the same name and never
        // end.
        lastName = name;
        tess::logToStdout(" %s%s %-15s %s\n", decode ? "D" : " ", encode ? "E" : " ", name,
               longName != nullptr ? longName : " ");
    }
    return 0;
}

char get_media_type_char(AVMediaType type) {
    switch (type) {
    case AVMEDIA_TYPE_VIDEO:
        return 'V';
    case AVMEDIA_TYPE_AUDIO:
        return 'A';
    case AVMEDIA_TYPE_DATA:
        return 'D';
    case AVMEDIA_TYPE_SUBTITLE:
        return 'S';
    case AVMEDIA_TYPE_ATTACHMENT:
        return 'T';
    default:
        return '?';
    }
}

// Returns the next encoder or decoder for id and leaves the position in iter. Callers start with a
// null iter and call again with the same one until null comes back.
const AVCodec* next_codec_for_id(AVCodecID id, void** iter, bool encoder) {
    const AVCodec* c = nullptr;
    while ((c = av_codec_iterate(iter)) != nullptr) {
        if (c->id == id && (encoder ? av_codec_is_encoder(c) : av_codec_is_decoder(c))) {
            return c;
        }
    }
    return nullptr;
}

// Orders by media type first and by name within a type. The array holds pointers, so qsort passes
// pointers to those pointers.
int compare_codec_desc(const void* a, const void* b) {
    const auto* da = *static_cast<const AVCodecDescriptor* const*>(a);
    const auto* db = *static_cast<const AVCodecDescriptor* const*>(b);
    return da->type != db->type ? FFDIFFSIGN(da->type, db->type) : std::strcmp(da->name, db->name);
}

// The vector holds pointers to descriptors owned by libavcodec; nothing in it is to be freed.
std::vector<const AVCodecDescriptor*> get_codecs_sorted() {
    std::vector<const AVCodecDescriptor*> codecs;
    for (const AVCodecDescriptor* desc = nullptr; (desc = avcodec_descriptor_next(desc)) != nullptr;) {
        codecs.push_back(desc);
    }
    qsort(codecs.data(), codecs.size(), sizeof(codecs[0]), compare_codec_desc);
    return codecs;
}

// Each name is followed by a space, so two decoders a and b print as " (decoders: a b )".
void print_codecs_for_id(AVCodecID id, bool encoder) {
    void* iter = nullptr;
    tess::logToStdout(" (%s: ", encoder ? "encoders" : "decoders");
    const AVCodec* codec = nullptr;
    while ((codec = next_codec_for_id(id, &iter, encoder)) != nullptr) {
        tess::logToStdout("%s ", codec->name);
    }
    tess::logToStdout(")");
}

// Whether any codec of the kind for this id is named otherwise than the id.
bool hasOtherlyNamedCodec(const AVCodecDescriptor* desc, bool encoder) {
    // For the id "mp3", a decoder "mp3float" gives true, while "mp3" alone gives false.
    // show_codecs uses this to leave out a list that would only repeat the id's name.
    void* iter = nullptr;
    const AVCodec* codec = nullptr;
    while ((codec = next_codec_for_id(desc->id, &iter, encoder)) != nullptr) {
        if (std::strcmp(codec->name, desc->name) != 0) {
            return true;
        }
    }
    return false;
}

void print_codec(const AVCodec* codec) {
    (void)codec;
}

// Splits "name,options" into a device name, which the caller must free, and a dictionary. A null
// arg is no error: the hint is printed and dev stays null, which listDevices takes as every
// device.
int show_sinks_sources_parse_arg(const char* arg, char** dev, AVDictionary** opts) {
    if (arg == nullptr) {
        tess::logToStdout("\nDevice name is not provided.\n"
               "You can pass devicename[,opt1=val1[,opt2=val2...]] as an argument.\n\n");
        return 0;
    }
    *dev = av_strdup(arg);
    if (*dev == nullptr) {
        return AVERROR(ENOMEM);
    }
    // The cut is made inside the copy, so arg is left as it was. "alsa,a=1" becomes the name
    // "alsa" and the option text "a=1"; "alsa," has no option text and skips the parsing.
    char* optionText = std::strchr(*dev, ',');
    if (optionText != nullptr) {
        *optionText++ = '\0';
        if (optionText[0] != '\0') {
            int ret = av_dict_parse_string(opts, optionText, "=", ":", 0);
            if (ret < 0) {
                // Frees the name and sets it to null, so the av_free in listDevices does nothing.
                // Entries already parsed into opts are freed there too.
                av_freep(dev);
                return ret;
            }
        }
    }
    return 0;
}

void printDeviceList(const AVDeviceInfoList* list) {
    for (int i = 0; i < list->nb_devices; i++) {
        // The star marks the default device. When the library reports -1 for no default, no line
        // gets one.
        tess::logToStdout("%s %s [%s]\n", list->default_device == i ? "*" : " ",
               list->devices[i]->device_name, list->devices[i]->device_description);
    }
}

// The listing's result: the devices, or why there are none; the list is
// freed either way.
int reportDeviceList(int ret, AVDeviceInfoList** list, const char* what) {
    // ENOSYS means the device has no listing function at all, which is told apart from a listing
    // that was tried and failed.
    if (ret == AVERROR(ENOSYS)) {
        tess::logToStdout("Cannot list %s. Not implemented.\n", what);
    } else if (ret < 0) {
        tess::logToStdout("Cannot list %s.\n", what);
    } else {
        printDeviceList(*list);
    }
    avdevice_free_list_devices(list);
    return ret;
}

// Refuses a format that is not an input device before asking for its sources.
int print_device_sources(const AVInputFormat* fmt, AVDictionary* opts) {
    if (fmt == nullptr || fmt->priv_class == nullptr ||
        !AV_IS_INPUT_DEVICE(fmt->priv_class->category)) {
        return AVERROR(EINVAL);
    }
    tess::logToStdout("Audo-detected sources for %s:\n", fmt->name);
    AVDeviceInfoList* list = nullptr;
    // The first argument fills list while the second passes its address, not its value, so the
    // order in which the two are evaluated doesn't matter.
    return reportDeviceList(avdevice_list_input_sources(fmt, nullptr, opts, &list), &list, "sources");
}

// The counterpart of print_device_sources for output devices, with the same refusal and the same
// handling of the list.
int print_device_sinks(const AVOutputFormat* fmt, AVDictionary* opts) {
    if (fmt == nullptr || fmt->priv_class == nullptr ||
        !AV_IS_OUTPUT_DEVICE(fmt->priv_class->category)) {
        return AVERROR(EINVAL);
    }
    tess::logToStdout("Audo-detected sinks for %s:\n", fmt->name);
    AVDeviceInfoList* list = nullptr;
    return reportDeviceList(avdevice_list_output_sinks(fmt, nullptr, opts, &list), &list, "sinks");
}

} // namespace

int show_license(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    tess::logToStdout("%s is the standalone player of the Tessaview desktop client.\n"
           "%s may be used, copied and distributed only under the terms of the\n"
           "Tessaview licence agreement; see the documents that came with %s.\n\n",
           program_name, program_name, program_name);
    print_ffmpeg_notice("", AV_LOG_INFO);
    return 0;
}

int show_version(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    // The callback is not put back afterwards, so later log messages in this process go through it
    // as well.
    av_log_set_callback(log_callback_help);
    print_program_info(8, AV_LOG_INFO);
    print_all_libs_info(0, AV_LOG_INFO);
    return 0;
}

// Breaks the configure line into one option per line. Bit 0 of flags turns on the indent, which
// the heading gets once and the options twice.
void print_buildconf(int flags, int level) {
    (void)level;
    const char* indent = (flags & 1) ? "  " : "";
    // One line per " --" option; "pkg-config --static" stays on one line.
    const std::string configuration = kTvplayConfiguration;
    std::vector<std::string> options;
    // start marks where the current option begins, search where to look for its end. They differ
    // only after a "pkg-config --" has been stepped over.
    size_t start = 0;
    size_t search = 0;
    for (;;) {
        size_t cut = configuration.find(" --", search);
        // In "--x=pkg-config --static --y" the first cut is at 14 and the ten characters before it
        // are "pkg-config", so the search goes on from 15. The next cut, at 23, gives
        // "--x=pkg-config --static" as one option. The test for 10 keeps cut - 10 from wrapping
        // below zero.
        if (cut != std::string::npos && cut >= 10 &&
            configuration.compare(cut - 10, 10, "pkg-config") == 0) {
            search = cut + 1;
            continue;
        }
        // Without a further cut, the count is npos and substr takes the rest of the text, so the
        // last option is kept.
        options.push_back(configuration.substr(start, cut == std::string::npos ? cut : cut - start));
        if (cut == std::string::npos) {
            break;
        }
        // Skips only the space, so the next option keeps its two dashes.
        start = cut + 1;
        search = start;
    }
    tess::logToStdout("\n%sconfiguration:\n", indent);
    for (const std::string& option : options) {
        tess::logToStdout("%s%s%s\n", indent, indent, option.c_str());
    }
}

int show_buildconf(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    av_log_set_callback(log_callback_help);
    print_buildconf(1, AV_LOG_INFO);
    return 0;
}

int show_formats(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    return show_formats_devices(false);
}

int show_devices(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    return show_formats_devices(true);
}

int show_codecs(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    tess::logToStdout("Codecs:\n"
           " D..... = Decoding supported\n"
           " .E.... = Encoding supported\n"
           " ..V... = Video codec\n"
           " ..A... = Audio codec\n"
           " ..S... = Subtitle codec\n"
           " ...I.. = Intra frame-only codec\n"
           " ....L. = Lossy compression\n"
           " .....S = Lossless compression\n"
           " -------\n");
    for (const AVCodecDescriptor* desc : get_codecs_sorted()) {
        // Leaves out descriptors whose name marks them as deprecated.
        if (std::strstr(desc->name, "_deprecated") != nullptr) {
            continue;
        }
        // Six columns in the order of the legend above, with a dot where a property is missing. D
        // and E depend on the codecs built into the linked libavcodec, not on the descriptor.
        tess::logToStdout(" %c%c%c%c%c%c", avcodec_find_decoder(desc->id) != nullptr ? 'D' : '.',
               avcodec_find_encoder(desc->id) != nullptr ? 'E' : '.',
               get_media_type_char(desc->type),
               (desc->props & AV_CODEC_PROP_INTRA_ONLY) ? 'I' : '.',
               (desc->props & AV_CODEC_PROP_LOSSY) ? 'L' : '.',
               (desc->props & AV_CODEC_PROP_LOSSLESS) ? 'S' : '.');
        tess::logToStdout(" %-20s %s", desc->name, desc->long_name != nullptr ? desc->long_name : "");
        // Decoders and encoders are judged separately, so a row may end in either list, both or
        // neither.
        if (hasOtherlyNamedCodec(desc, false)) {
            print_codecs_for_id(desc->id, false);
        }
        if (hasOtherlyNamedCodec(desc, true)) {
            print_codecs_for_id(desc->id, true);
        }
        tess::logToStdout("\n");
    }
    return 0;
}

int show_decoders(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    return 0;
}

int show_encoders(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    return 0;
}

int show_bsfs(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    tess::logToStdout("Bitstream filters:\n");
    void* opaque = nullptr;
    const AVBitStreamFilter* bsf = nullptr;
    while ((bsf = av_bsf_iterate(&opaque)) != nullptr) {
        tess::logToStdout("%s\n", bsf->name);
    }
    tess::logToStdout("\n");
    return 0;
}

int show_protocols(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    tess::logToStdout("Supported file protocols:\nInput:\n");
    void* opaque = nullptr;
    const char* name = nullptr;
    while ((name = avio_enum_protocols(&opaque, 0)) != nullptr) {
        tess::logToStdout("  %s\n", name);
    }
    tess::logToStdout("Output:\n");
    // The first walk has used up its position, so the output walk needs a fresh null start.
    opaque = nullptr;
    while ((name = avio_enum_protocols(&opaque, 1)) != nullptr) {
        tess::logToStdout("  %s\n", name);
    }
    return 0;
}

int show_filters(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    tess::logToStdout("No filters available: libavfilter disabled\n");
    return 0;
}

int show_pix_fmts(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    tess::logToStdout("Pixel formats:\n"
           "I.... = Supported Input  format for conversion\n"
           ".O... = Supported Output format for conversion\n"
           "..H.. = Hardware accelerated format\n"
           "...P. = Paletted format\n"
           "....B = Bitstream format\n"
           "FLAGS NAME            NB_COMPONENTS BITS_PER_PIXEL\n"
           "-----\n");
    // Passing null gives the first descriptor, and each one then leads to the next until null ends
    // the walk.
    for (const AVPixFmtDescriptor* desc = nullptr; (desc = av_pix_fmt_desc_next(desc)) != nullptr;) {
        AVPixelFormat format = av_pix_fmt_desc_get_id(desc);
        tess::logToStdout("%c%c%c%c%c %-16s       %d            %2d\n",
               sws_isSupportedInput(format) ? 'I' : '.', sws_isSupportedOutput(format) ? 'O' : '.',
               (desc->flags & AV_PIX_FMT_FLAG_HWACCEL) ? 'H' : '.',
               (desc->flags & AV_PIX_FMT_FLAG_PAL) ? 'P' : '.',
               (desc->flags & AV_PIX_FMT_FLAG_BITSTREAM) ? 'B' : '.', desc->name,
               desc->nb_components, av_get_bits_per_pixel(desc));
    }
    return 0;
}

// The channel-bit listing is the older mask interface's, which names the 63
// channel bits one by one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int show_layouts(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    tess::logToStdout("Individual channels:\nNAME           DESCRIPTION\n");
    for (int i = 0; i < kChannelBits; i++) {
        // The 1 has to be 64 bits wide before the shift, because i goes up to 62 and an int would
        // overflow.
        const char* name = av_get_channel_name(uint64_t(1) << i);
        // Not every bit has a channel assigned; those without a name are skipped.
        if (name == nullptr) {
            continue;
        }
        const char* description = av_get_channel_description(uint64_t(1) << i);
        tess::logToStdout("%-14s %s\n", name, description != nullptr ? description : "");
    }
    tess::logToStdout("\nStandard channel layouts:\nNAME           DECOMPOSITION\n");
    uint64_t layout = 0;
    const char* name = nullptr;
    // The index runs until the library returns a non-zero result, which means it is past the last
    // standard layout.
    for (unsigned i = 0; av_get_standard_channel_layout(i, &layout, &name) == 0; i++) {
        if (name == nullptr) {
            continue;
        }
        tess::logToStdout("%-14s ", name);
        bool first = true;
        // Goes one bit further than the channel listing, so all 64 bits of the mask are tested. A
        // stereo mask of 3 has bits 0 and 1 set and prints as "FL+FR".
        for (int j = 0; j < kChannelBits + 1; j++) {
            if (layout & (uint64_t(1) << j)) {
                tess::logToStdout("%s%s", first ? "" : "+", av_get_channel_name(uint64_t(1) << j));
                first = false;
            }
        }
        tess::logToStdout("\n");
    }
    return 0;
}
#pragma GCC diagnostic pop

int show_sample_fmts(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    char text[128];
    // For a negative format the library writes the column headings, so starting at -1 prints the
    // header line before the formats.
    for (int i = -1; i < AV_SAMPLE_FMT_NB; i++) {
        tess::logToStdout("%s\n", av_get_sample_fmt_string(text, sizeof(text), static_cast<AVSampleFormat>(i)));
    }
    return 0;
}

int show_colors(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    (void)arg;
    tess::logToStdout("%-32s #RRGGBB\n", "name");
    const uint8_t* rgb = nullptr;
    const char* name = nullptr;
    // The library returns null past its last colour and otherwise points rgb at three bytes, which
    // for red print as #ff0000.
    for (int i = 0; (name = av_get_known_color_name(i, &rgb)) != nullptr; i++) {
        tess::logToStdout("%-32s #%02x%02x%02x\n", name, rgb[0], rgb[1], rgb[2]);
    }
    return 0;
}

// Looks for a codec with exactly this name first, then treats the name as a codec id and visits
// each encoder or decoder for it. A null name comes from a topic without "=".
void show_help_codec(const char* name, int encoder) {
    if (name == nullptr) {
        av_log(nullptr, AV_LOG_ERROR, "No codec name specified.\n");
        return;
    }
    const AVCodec* codec =
        encoder ? avcodec_find_encoder_by_name(name) : avcodec_find_decoder_by_name(name);
    if (codec != nullptr) {
        print_codec(codec);
        return;
    }
    // No codec of the wanted kind bears the name, but it may still be the name of a format that
    // differently named codecs handle.
    const AVCodecDescriptor* desc = avcodec_descriptor_get_by_name(name);
    if (desc == nullptr) {
        av_log(nullptr, AV_LOG_ERROR, "Codec '%s' is not recognized by FFmpeg.\n", name);
        return;
    }
    void* iter = nullptr;
    // Tells a known id without any codec of the wanted kind from one that had at least one.
    bool printed = false;
    while ((codec = next_codec_for_id(desc->id, &iter, encoder != 0)) != nullptr) {
        printed = true;
        print_codec(codec);
    }
    if (!printed) {
        av_log(nullptr, AV_LOG_ERROR,
               "Codec '%s' is known to FFmpeg, but no %s for it are available. FFmpeg might "
               "need to be recompiled with additional external libraries.\n",
               name, encoder ? "encoders" : "decoders");
    }
}

// A null name skips the lookup and ends in the same error as an unknown one. The lookup accepts
// any of a demuxer's short names, so "mp4" finds the one listed as "mov,mp4,...".
void show_help_demuxer(const char* name) {
    const AVInputFormat* fmt = name != nullptr ? av_find_input_format(name) : nullptr;
    if (fmt == nullptr) {
        av_log(nullptr, AV_LOG_ERROR, "Unknown format '%s'.\n", name != nullptr ? name : "");
        return;
    }
    tess::logToStdout("Demuxer %s [%s]:\n", fmt->name, fmt->long_name != nullptr ? fmt->long_name : "");
    if (fmt->extensions != nullptr) {
        tess::logToStdout("    Common extensions: %s.\n", fmt->extensions);
    }
    if (fmt->priv_class != nullptr) {
        // The decoding flag asks for the options that matter for reading, where show_help_muxer
        // passes the encoding flag.
        show_help_children(fmt->priv_class, AV_OPT_FLAG_DECODING_PARAM);
    }
}

void show_help_muxer(const char* name) {
    // File name and MIME type are passed as null, so only the short name can select the muxer.
    const AVOutputFormat* fmt = name != nullptr ? av_guess_format(name, nullptr, nullptr) : nullptr;
    if (fmt == nullptr) {
        av_log(nullptr, AV_LOG_ERROR, "Unknown format '%s'.\n", name != nullptr ? name : "");
        return;
    }
    tess::logToStdout("Muxer %s [%s]:\n", fmt->name, fmt->long_name != nullptr ? fmt->long_name : "");
    if (fmt->extensions != nullptr) {
        tess::logToStdout("    Common extensions: %s.\n", fmt->extensions);
    }
    if (fmt->mime_type != nullptr) {
        tess::logToStdout("    Mime type: %s.\n", fmt->mime_type);
    }
    // Pairs each default codec id with the word to print, so that one loop handles all three
    // kinds.
    const struct {
        AVCodecID id;
        const char* kind;
    } defaults[] = {
        {fmt->video_codec, "video"}, {fmt->audio_codec, "audio"}, {fmt->subtitle_codec, "subtitle"}};
    for (const auto& entry : defaults) {
        // A muxer without a default for a kind has AV_CODEC_ID_NONE there and gets no line for it.
        const AVCodecDescriptor* desc =
            entry.id != AV_CODEC_ID_NONE ? avcodec_descriptor_get(entry.id) : nullptr;
        if (desc != nullptr) {
            tess::logToStdout("    Default %s codec: %s.\n", entry.kind, desc->name);
        }
    }
    if (fmt->priv_class != nullptr) {
        show_help_children(fmt->priv_class, AV_OPT_FLAG_ENCODING_PARAM);
    }
}

int show_help(void* optctx, const char* opt, const char* arg) {
    (void)optctx;
    (void)opt;
    av_log_set_callback(log_callback_help);
    // Works on a copy because the split below writes into the text. A null arg becomes an empty
    // topic, which matches none of the named ones and goes to show_help_default.
    char* topic = av_strdup(arg != nullptr ? arg : "");
    if (topic == nullptr) {
        return AVERROR(ENOMEM);
    }
    // "decoder=h264" becomes the topic "decoder" and par "h264". A plain "decoder" leaves par
    // null, which the helpers for the four named topics check for.
    char* par = std::strchr(topic, '=');
    if (par != nullptr) {
        *par++ = '\0';
    }
    if (std::strcmp(topic, "decoder") == 0) {
        show_help_codec(par, 0);
    } else if (std::strcmp(topic, "encoder") == 0) {
        show_help_codec(par, 1);
    } else if (std::strcmp(topic, "demuxer") == 0) {
        show_help_demuxer(par);
    } else if (std::strcmp(topic, "muxer") == 0) {
        show_help_muxer(par);
    } else {
        show_help_default(topic, par);
    }
    // par points into this same block, so it can be freed only after the helper has returned.
    av_free(topic);
    return 0;
}

namespace {

// The devices of one direction whose name the argument matches (every one
// without a name), audio devices first; lavfi, an input device of both
// kinds, has no sources and is passed over.
template <typename Format>
int listDevices(const char* arg, const Format* (*nextAudio)(const Format*),
                const Format* (*nextVideo)(const Format*), int (*print)(const Format*, AVDictionary*)) {
    // The device iterators used below return nothing until the devices are registered.
    avdevice_register_all();
    // Hides messages below error level, such as warnings from probing devices, so that they don't
    // mix with the listing. Every path from here runs through the restore at the end.
    const int savedLevel = av_log_get_level();
    av_log_set_level(AV_LOG_ERROR);
    char* dev = nullptr;
    AVDictionary* opts = nullptr;
    const int ret = show_sinks_sources_parse_arg(arg, &dev, &opts);
    // A null arg also gives 0 and goes on to list every device; only a failed copy or option parse
    // skips the loops.
    if (ret >= 0) {
        for (auto next : {nextAudio, nextVideo}) {
            for (const Format* fmt = next(nullptr); fmt != nullptr; fmt = next(fmt)) {
                // The format's name may be a comma-separated list, and av_match_name accepts any
                // entry: "v4l2" matches "video4linux2,v4l2".
                if (std::strcmp(fmt->name, "lavfi") != 0 && (dev == nullptr || av_match_name(dev, fmt->name))) {
                    // The printer's result is dropped, so a device that can't be listed neither
                    // stops the walk nor changes the value returned.
                    print(fmt, opts);
                }
            }
        }
    }
    av_dict_free(&opts);
    av_free(dev);
    av_log_set_level(savedLevel);
    return ret;
}

} // namespace

// Sources belong to input devices, so the input iterators go with print_device_sources. Naming the
// format type makes the compiler reject a mix of the two directions.
int show_sources(void* /*optctx*/, const char* /*opt*/, const char* arg) {
    return listDevices<AVInputFormat>(arg, av_input_audio_device_next, av_input_video_device_next,
                                      print_device_sources);
}

int show_sinks(void* /*optctx*/, const char* /*opt*/, const char* arg) {
    return listDevices<AVOutputFormat>(arg, av_output_audio_device_next, av_output_video_device_next,
                                       print_device_sinks);
}
