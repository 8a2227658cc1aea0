/*
 * Calls the command-line info printers, captures what each writes to standard output and compares
 * the text, mostly by its opening or by single rows with exact padding. Captured text goes through
 * linesOf or lineStartingWith when a test needs rows instead of the whole output. FFmpeg's log
 * callback and level, like helpDefaultCalls, are shared by the whole process, so tests that depend
 * on them set, restore or check them around the calls. Many expected rows come from the tables of
 * the linked FFmpeg libraries.
 */
#include "tests/app/tvplay/CmdUtilsTestSupport.h"

#include "tests/support/StdoutCapture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/samplefmt.h>
}

#include <cstring>
#include <sstream>

using tvplaytest::Argv;
using tvplaytest::exitStatusOf;
using tvplaytest::OptionLayerTest;

// Declared at global scope on purpose: inside the unnamed namespace below, the same declaration
// would name a different variable with no definition.
extern std::string helpDefaultCalls;

namespace {

// A final newline adds no empty last entry, but blank lines in between are kept: "a\n\nb\n" gives
// "a", "", "b". Line counts and indexes in the tests rely on this.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The first printed line that begins with the prefix, or "".
std::string lineStartingWith(const std::string& text, const std::string& prefix) {
    for (const std::string& line : linesOf(text)) {
        // With a start position of 0, rfind can match only at the beginning, so this is a prefix
        // test. Callers end their prefix with a space to get a whole name: "FL " does not match a
        // row for "FLC".
        if (line.rfind(prefix, 0) == 0) {
            return line;
        }
    }
    return "";
}

template <typename Fn>
std::string printed(Fn&& fn) {
    return tess::test::captureStdout(std::forward<Fn>(fn));
}

// parse_options gets this table as a bare pointer without a length, so the all-null row has to
// stay last to mark the end.
const OptionRow commonRows[] = {
    COMMON_OPTION_ROWS,
    {nullptr, 0, nullptr, nullptr, nullptr},
};

using CmdUtilsInfoTest = OptionLayerTest;

TEST_F(CmdUtilsInfoTest, EmptyPrintersAndTheFixedOnes) {
    EXPECT_EQ(printed([] { show_decoders(nullptr, "decoders", nullptr); }), "");
    EXPECT_EQ(printed([] { show_encoders(nullptr, "encoders", nullptr); }), "");
    EXPECT_EQ(printed([] { show_filters(nullptr, "filters", nullptr); }),
              "No filters available: libavfilter disabled\n");
    EXPECT_EQ(printed([] { show_buildconf(nullptr, "buildconf", nullptr); }),
              "\n  configuration:\n    --prefix=/usr\n    --enable-shared\n");
}

TEST_F(CmdUtilsInfoTest, SampleFormatsAreThirteenLinesAfterFfmpegsHeader) {
    std::vector<std::string> lines = linesOf(printed([] { show_sample_fmts(nullptr, "", nullptr); }));
    // One header and twelve formats. This must be an ASSERT because the first two entries are
    // indexed next.
    ASSERT_EQ(lines.size(), 13u);
    char header[128];
    // For a negative format such as AV_SAMPLE_FMT_NONE, FFmpeg writes the column header instead of
    // a format row.
    EXPECT_EQ(lines[0], av_get_sample_fmt_string(header, sizeof(header), AV_SAMPLE_FMT_NONE));
    EXPECT_EQ(lines[1].rfind("u8 ", 0), 0u) << lines[1];
}

TEST_F(CmdUtilsInfoTest, AFormatWithDemuxerAndMuxerIsListedOnceWithTheMuxersName) {
    const std::string out = printed([] { show_formats(nullptr, "formats", nullptr); });
    EXPECT_EQ(out.rfind("File formats:\n D. = Demuxing supported\n .E = Muxing supported\n --\n", 0),
              0u);
    const AVOutputFormat* wav = av_guess_format("wav", nullptr, nullptr);
    ASSERT_NE(wav, nullptr);
    char expected[256];
    // The long name is read from the muxer itself, so the row is compared with the linked
    // library's own text.
    snprintf(expected, sizeof(expected), " DE %-15s %s", "wav", wav->long_name);
    EXPECT_EQ(lineStartingWith(out, " DE wav "), expected);
    EXPECT_EQ(lineStartingWith(out, "  E mp4 ").empty(), false); // a muxer only
    // Listed once each, in ascending order.
    std::vector<std::string> names;
    const std::vector<std::string> lines = linesOf(out);
    // Skips the four heading lines checked above.
    for (size_t i = 4; i < lines.size(); i++) {
        // Names begin at column 4, after flags such as " DE ". In " DE wav    ..." the next space
        // is at 7, so 7 - 4 = 3 characters, "wav", are taken.
        names.push_back(lines[i].substr(4, lines[i].find(' ', 4) - 4));
    }
    // Without a minimum, a list with no names would skip the comparison loop and pass.
    ASSERT_GT(names.size(), 10u);
    for (size_t i = 1; i < names.size(); i++) {
        // The strict comparison covers both claims: a repeated name would be equal to its
        // neighbour and fail just like one out of order.
        EXPECT_LT(names[i - 1], names[i]);
    }
}

TEST_F(CmdUtilsInfoTest, DevicesListOnlyDeviceFormats) {
    const std::string out = printed([] { show_devices(nullptr, "devices", nullptr); });
    EXPECT_EQ(out.rfind("Devices:\n", 0), 0u);
    EXPECT_NE(lineStartingWith(out, " D  lavfi "), "");
    EXPECT_EQ(lineStartingWith(out, " DE wav "), "");
}

TEST_F(CmdUtilsInfoTest, CodecsListOtherlyNamedDecodersAndEncoders) {
    const std::string out = printed([] { show_codecs(nullptr, "codecs", nullptr); });
    EXPECT_EQ(out.rfind("Codecs:\n D..... = Decoding supported\n", 0), 0u);
    // flac's only decoder and encoder carry its own name.
    const std::string flac = lineStartingWith(out, " DEAI.S flac ");
    // Has to hold for the next two checks to mean anything, since a missing row comes back as ""
    // and contains neither list. The flags read: decoding, encoding, audio, intra-only, not lossy,
    // lossless.
    EXPECT_NE(flac, "") << out.substr(0, 2000);
    EXPECT_EQ(flac.find("(decoders:"), std::string::npos) << flac;
    EXPECT_EQ(flac.find("(encoders:"), std::string::npos) << flac;
    // aac has a second decoder: every decoder is listed.
    const std::string aac = lineStartingWith(out, " DEAIL. aac ");
    EXPECT_NE(aac.find(" (decoders: aac aac_fixed )"), std::string::npos) << aac;
    for (const std::string& line : linesOf(out)) {
        EXPECT_EQ(line.find("_deprecated"), std::string::npos) << line;
    }
}

TEST_F(CmdUtilsInfoTest, ListsOfFiltersProtocolsPixelFormatsLayoutsAndColours) {
    const std::string bsfs = printed([] { show_bsfs(nullptr, "", nullptr); });
    EXPECT_EQ(bsfs.rfind("Bitstream filters:\n", 0), 0u);
    // The newlines on both sides demand a complete line, so a longer filter name containing this
    // one does not count.
    EXPECT_NE(bsfs.find("\nh264_mp4toannexb\n"), std::string::npos);

    const std::string protocols = printed([] { show_protocols(nullptr, "", nullptr); });
    EXPECT_EQ(protocols.rfind("Supported file protocols:\nInput:\n", 0), 0u);
    // The newline right after the name keeps rtmps or rtmpt from satisfying the check.
    EXPECT_NE(protocols.find("  rtmp\n"), std::string::npos);
    EXPECT_NE(protocols.find("Output:\n"), std::string::npos);

    const std::string formats = printed([] { show_pix_fmts(nullptr, "", nullptr); });
    // The numbers are components and bits per pixel: 8 for luma plus 2 for each quarter-size
    // chroma plane makes 12.
    EXPECT_EQ(lineStartingWith(formats, "IO... yuv420p "),
              "IO... yuv420p                3            12");
    // A hardware format has no components or bits of its own to report, hence the zeros.
    EXPECT_EQ(lineStartingWith(formats, "..H.. vaapi "), "..H.. vaapi                  0             0");
    EXPECT_EQ(lineStartingWith(formats, "I..P. pal8 "), "I..P. pal8                   1             8");

    const std::string layouts = printed([] { show_layouts(nullptr, "", nullptr); });
    EXPECT_EQ(layouts.rfind("Individual channels:\nNAME           DESCRIPTION\n", 0), 0u);
    EXPECT_EQ(lineStartingWith(layouts, "FL "), "FL             front left");
    EXPECT_NE(layouts.find("\nStandard channel layouts:\nNAME           DECOMPOSITION\n"),
              std::string::npos);
    EXPECT_EQ(lineStartingWith(layouts, "stereo "), "stereo         FL+FR");
    // Channels are listed in the order of their mask bits, which puts LFE fourth. The space in the
    // prefix excludes "5.1(side)".
    EXPECT_EQ(lineStartingWith(layouts, "5.1 "), "5.1            FL+FR+FC+LFE+BL+BR");

    const std::string colours = printed([] { show_colors(nullptr, "", nullptr); });
    EXPECT_EQ(lineStartingWith(colours, "name "), "name                             #RRGGBB");
    EXPECT_EQ(lineStartingWith(colours, "AliceBlue "), "AliceBlue                        #f0f8ff");
}

TEST_F(CmdUtilsInfoTest, TheLicenceNamesTheProgramAndTheFfmpegLibraries) {
    // Installed before the capture, so whatever show_license sends through av_log passes through
    // this callback and not the previous one.
    av_log_set_callback(log_callback_help);
    const std::string out = printed([] { show_license(nullptr, "L", nullptr); });
    size_t count = 0;
    for (size_t at = out.find("tvplay"); at != std::string::npos; at = out.find("tvplay", at + 1)) {
        count++;
    }
    EXPECT_EQ(count, 3u) << out;
    // Asking the library for its licence lets the check hold for LGPL and GPL builds alike.
    EXPECT_NE(out.find(std::string("libavformat (") + avformat_license() + ")"), std::string::npos)
        << out;
}

TEST_F(CmdUtilsInfoTest, VersionRowPrintsTheVersionAndUnwindsWithStatusZero) {
    Argv args{"tvplay", "-version"};
    std::optional<int> status;
    const std::string out = printed([&] {
        // printed returns only the text, so the status leaves through the captured variable. It
        // starts empty, and an empty optional does not equal 0.
        status = exitStatusOf([&] { parse_options(nullptr, args.argc(), args.argv(), commonRows, nullptr); });
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("tvplay version 1.0.25 Copyright (c) 2003-2016 the tvplay developers\n", 0),
              0u)
        << out;
}

TEST_F(CmdUtilsInfoTest, HelpTopics) {
    struct Case {
        const char* topic;
        const char* printedStart; // null: nothing printed
        const char* defaultCalls;
    };
    // A topic is split at '=': "anything=x" is no known word and reaches the default handler as
    // "[anything|x]". Null and "" both arrive there as "[|-]". Known words never reach it, even
    // when their argument is missing or unknown.
    const Case cases[] = {
        {nullptr, nullptr, "[|-]"},
        {"", nullptr, "[|-]"},
        {"anything=x", nullptr, "[anything|x]"},
        {"decoder=h264", nullptr, ""},
        {"decoder", "No codec name specified.\n", ""},
        {"decoder=a64_multi",
         "Codec 'a64_multi' is known to FFmpeg, but no decoders for it are available. FFmpeg "
         "might need to be recompiled with additional external libraries.\n",
         ""},
        {"encoder=nothing_such", "Codec 'nothing_such' is not recognized by FFmpeg.\n", ""},
        {"demuxer=wav", "Demuxer wav [WAV / WAVE (Waveform Audio)]:\nWAV demuxer AVOptions:\n", ""},
        {"demuxer=mpegts",
         "Demuxer mpegts [MPEG-TS (MPEG-2 Transport Stream)]:\nmpegts demuxer AVOptions:\n", ""},
        {"demuxer=nothing_such", "Unknown format 'nothing_such'.\n", ""},
        {"muxer=wav",
         "Muxer wav [WAV / WAVE (Waveform Audio)]:\n    Common extensions: wav.\n"
         "    Mime type: audio/x-wav.\n    Default audio codec: pcm_s16le.\n",
         ""},
        {"muxer=nothing_such", "Unknown format 'nothing_such'.\n", ""},
    };
    for (const Case& c : cases) {
        // A handler that is not called leaves the string untouched, so an earlier "[|-]" would
        // otherwise fail the cases that expect "".
        helpDefaultCalls.clear();
        const std::string out = printed([&] { EXPECT_EQ(show_help(nullptr, "h", c.topic), 0); });
        // Keeps the next case from starting with whatever log callback show_help left installed.
        av_log_set_callback(ffmpeg_log_callback);
        const char* topic = c.topic != nullptr ? c.topic : "(none)";
        if (c.printedStart == nullptr) {
            EXPECT_EQ(out, "") << topic;
        } else {
            // Only the opening is compared, as option listings may follow. Output shorter than the
            // expected text simply differs, because substr clamps the length.
            EXPECT_EQ(out.substr(0, std::strlen(c.printedStart)), c.printedStart) << topic;
        }
        EXPECT_EQ(helpDefaultCalls, c.defaultCalls) << topic;
    }
}

TEST_F(CmdUtilsInfoTest, SourcesWithoutADeviceNameListEveryInputDeviceButLavfi) {
    av_log_set_level(AV_LOG_INFO);
    const std::string out = printed([] { EXPECT_EQ(show_sources(nullptr, "sources", nullptr), 0); });
    EXPECT_EQ(out.rfind("\nDevice name is not provided.\nYou can pass "
                        "devicename[,opt1=val1[,opt2=val2...]] as an argument.\n\n",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("Audo-detected sources for alsa:\n"), std::string::npos) << out;
    // The heading carries the device's full name, with its comma-separated aliases.
    EXPECT_NE(out.find("Audo-detected sources for video4linux2,v4l2:\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("for lavfi"), std::string::npos) << out;
    // The level set at the top must be in force again once the listing is done.
    EXPECT_EQ(av_log_get_level(), AV_LOG_INFO);
}

TEST_F(CmdUtilsInfoTest, SourcesAndSinksOfANamedDeviceAndBadDeviceOptions) {
    const std::string sinks = printed([] { (void)show_sinks(nullptr, "sinks", "alsa"); });
    EXPECT_EQ(sinks.rfind("Audo-detected sinks for alsa:\n", 0), 0u) << sinks;
    EXPECT_EQ(sinks.find("for v4l2"), std::string::npos) << sinks;
    // An unknown device counts as an empty result, not an error: nothing is printed and the status
    // is 0.
    const std::string none = printed([] { EXPECT_EQ(show_sources(nullptr, "sources", "nothing_such"), 0); });
    EXPECT_EQ(none, "");
    // Options after the device name that do not parse end the command.
    EXPECT_LT(show_sources(nullptr, "sources", "alsa,novalue"), 0);
    // The early return on bad options must leave the log level alone too.
    EXPECT_EQ(av_log_get_level(), AV_LOG_INFO);
}

} // namespace
