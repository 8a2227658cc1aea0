#include "tests/app/tvplay/CmdUtilsTestSupport.h"

#include "tests/support/StdoutCapture.h"
#include "tests/support/TempHome.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using tvplaytest::Argv;
using tvplaytest::exitStatusOf;
using tvplaytest::OptionLayerTest;

std::string helpDefaultCalls;

extern "C" void show_help_default(const char* opt, const char* arg) {
    helpDefaultCalls += std::string("[") + (opt != nullptr ? opt : "-") + "|" +
                        (arg != nullptr ? arg : "-") + "]";
}

namespace {

// The caller's context record of the per-file and per-stream rows.
struct Context {
    int fileInt = 0;
    SpecifiedValue* perStream = nullptr;
    int nbPerStream = 0;
};

int flag = -1;
int number = -1;
int64_t bigNumber = -1;
char* text = nullptr;
float ratio = 0;
double precise = 0;
int64_t when = 0;
std::vector<std::string> handled;
std::vector<std::string> plain;

int recordHandler(void*, const char* opt, const char* arg) {
    handled.push_back(std::string(opt) + "=" + (arg != nullptr ? arg : "(null)"));
    return 0;
}

int failingHandler(void*, const char*, const char*) {
    return AVERROR(EINVAL);
}

void recordPlain(void*, const char* arg) {
    plain.emplace_back(arg);
}

const OptionRow testRows[] = {
    {"foo", OPT_BOOL, OptionDestination(&flag), "a flag", nullptr},
    {"num", OPT_HAS_ARG | OPT_INT, OptionDestination(&number), "a number", "n"},
    {"big", OPT_HAS_ARG | OPT_INT64, OptionDestination(&bigNumber), "a big number", "n"},
    {"name", OPT_HAS_ARG | OPT_STRING, OptionDestination(&text), "a name", "text"},
    {"ratio", OPT_HAS_ARG | OPT_FLOAT, OptionDestination(&ratio), "a ratio", "r"},
    {"precise", OPT_HAS_ARG | OPT_DOUBLE, OptionDestination(&precise), "a double", "d"},
    {"ts", OPT_HAS_ARG | OPT_TIME, OptionDestination(&when), "a duration", "t"},
    {"perfile", OPT_HAS_ARG | OPT_INT | OPT_OFFSET | OPT_PERFILE | OPT_OUTPUT,
     OptionDestination(offsetof(Context, fileInt)), "a per-file number", "n"},
    {"infile", OPT_HAS_ARG | OPT_INT | OPT_OFFSET | OPT_PERFILE | OPT_INPUT,
     OptionDestination(offsetof(Context, fileInt)), "an input number", "n"},
    {"spec", OPT_HAS_ARG | OPT_STRING | OPT_SPEC | OPT_PERFILE | OPT_OUTPUT,
     OptionDestination(offsetof(Context, perStream)), "a per-stream text", "text"},
    {"hand", OPT_HAS_ARG | OPT_EXPERT, OptionDestination(recordHandler), "a handler", "arg"},
    {"topic", 0, OptionDestination(recordHandler), "a handler without argument", nullptr},
    {"fails", OPT_HAS_ARG, OptionDestination(failingHandler), "a failing handler", "arg"},
    {"quit", OPT_EXIT, OptionDestination(recordHandler), "ends the program", nullptr},
    {"default", OPT_HAS_ARG | OPT_AUDIO | OPT_VIDEO | OPT_EXPERT, OptionDestination(opt_default),
     "generic catch all option", nullptr},
    {nullptr, 0, nullptr, nullptr, nullptr},
};

const OptionRow commonRows[] = {
    COMMON_OPTION_ROWS,
    {nullptr, 0, nullptr, nullptr, nullptr},
};

class CmdUtilsTest : public OptionLayerTest {
protected:
    void SetUp() override {
        OptionLayerTest::SetUp();
        flag = number = -1;
        bigNumber = -1;
        av_freep(&text);
        ratio = 0;
        precise = 0;
        when = 0;
        handled.clear();
        plain.clear();
    }
    void TearDown() override {
        av_freep(&text);
        for (int i = 0; i < context.nbPerStream; i++) {
            av_freep(&context.perStream[i].specifier);
            av_freep(&context.perStream[i].u.str);
        }
        av_freep(&context.perStream);
        OptionLayerTest::TearDown();
    }
    std::optional<int> parse(Argv args) {
        return exitStatusOf(
            [&] { parse_options(&context, args.argc(), args.argv(), testRows, recordPlain); });
    }
    Context context;
};

std::string valueOf(AVDictionary* dict, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(dict, key, nullptr, 0);
    return entry != nullptr ? entry->value : "(none)";
}

TEST_F(CmdUtilsTest, RowsOfEveryTypeTakeTheirValues) {
    EXPECT_EQ(parse({"p", "-num", "-42", "-big", "9000000000", "-name", "abc", "-name", "def",
                     "-ratio", "0.5", "-precise", "2.25", "-ts", "1.5", "-perfile", "7"}),
              std::nullopt);
    EXPECT_EQ(number, -42);
    EXPECT_EQ(bigNumber, 9000000000LL);
    EXPECT_STREQ(text, "def");
    EXPECT_EQ(ratio, 0.5f);
    EXPECT_EQ(precise, 2.25);
    EXPECT_EQ(when, 1500000);
    EXPECT_EQ(context.fileInt, 7);
    EXPECT_TRUE(plain.empty());
}

TEST_F(CmdUtilsTest, BooleansTakeNoArgumentAndNoClearsThem) {
    struct Case {
        Argv args;
        int flag;
        int number;
        std::vector<std::string> plain;
    };
    Case cases[] = {
        {{"p", "-foo", "file"}, 1, -1, {"file"}},
        {{"p", "-nofoo", "file"}, 0, -1, {"file"}},
        {{"p", "-foo", "-nofoo"}, 0, -1, {}},
        // "no" before a row that is not boolean: the row itself, with its argument.
        {{"p", "-nonum", "5"}, -1, 5, {}},
        // A stream specifier after a colon does not hide the row.
        {{"p", "-num:v", "3"}, -1, 3, {}},
        // "--" ends the options; a lone "-" is always plain.
        {{"p", "-", "--", "-foo", "-num"}, -1, -1, {"-", "-foo", "-num"}},
    };
    for (Case& c : cases) {
        flag = number = -1;
        plain.clear();
        EXPECT_EQ(parse(c.args), std::nullopt) << c.args.storage[1];
        EXPECT_EQ(flag, c.flag) << c.args.storage[1];
        EXPECT_EQ(number, c.number) << c.args.storage[1];
        EXPECT_EQ(plain, c.plain) << c.args.storage[1];
    }
}

TEST_F(CmdUtilsTest, PerStreamRowsKeepEachSpecifierAndValue) {
    EXPECT_EQ(parse({"p", "-spec:a:0", "one", "-spec", "two"}), std::nullopt);
    ASSERT_EQ(context.nbPerStream, 2);
    EXPECT_STREQ(context.perStream[0].specifier, "a:0");
    EXPECT_STREQ(reinterpret_cast<char*>(context.perStream[0].u.str), "one");
    EXPECT_STREQ(context.perStream[1].specifier, "");
    EXPECT_STREQ(reinterpret_cast<char*>(context.perStream[1].u.str), "two");
}

TEST_F(CmdUtilsTest, HandlersGetTheNameAsWrittenAndRowsWithoutArgumentSeeTheNextOne) {
    EXPECT_EQ(parse({"p", "-hand:x", "v1", "-topic", "file"}), std::nullopt);
    EXPECT_EQ(handled, (std::vector<std::string>{"hand:x=v1", "topic=file"}));
    // The argument a row without one saw is parsed again in its own right.
    EXPECT_EQ(plain, std::vector<std::string>{"file"});
}

TEST_F(CmdUtilsTest, BadValuesUnwindWithStatusOneAndSayWhy) {
    struct Case {
        Argv args;
        const char* line;
    };
    Case cases[] = {
        {{"p", "-num", "2147483648"},
         "The value for num was 2147483648 which is not within -2147483648.000000 - "
         "2147483647.000000"},
        {{"p", "-num", "1.5"}, "Expected int64 for num but found 1.5"},
        {{"p", "-big", "1e30"},
         "The value for big was 1e30 which is not within -9223372036854775808.000000 - "
         "9223372036854775808.000000"},
        {{"p", "-big", "nan"}, "Expected int64 for big but found nan"},
        {{"p", "-num", "12abc"}, "Expected number for num but found: 12abc"},
        {{"p", "-ts", "soon"}, "Invalid duration value for ts: soon"},
        {{"p", "-num"}, "Missing argument for option 'num'"},
        {{"p", "-fails", "x"}, "Failed to set value 'x' for option 'fails': Invalid argument"},
        {{"p", "-srcw", "100"},
         "Directly using swscale dimensions/format options is not supported, please use the -s "
         "or -pix_fmt options"},
        {{"p", "-unknown_zz", "1"},
         "Failed to set value '1' for option 'unknown_zz': Option not found"},
    };
    for (Case& c : cases) {
        capture.clear();
        EXPECT_EQ(parse(c.args), 1) << c.args.storage[1];
        EXPECT_TRUE(logged(c.line)) << c.line;
    }
}

TEST_F(CmdUtilsTest, ATableWithoutDefaultRefusesUnknownOptions) {
    const OptionRow rows[] = {{"foo", OPT_BOOL, OptionDestination(&flag), "", nullptr},
                              {nullptr, 0, nullptr, nullptr, nullptr}};
    EXPECT_EQ(parse_option(nullptr, "bar", nullptr, rows), AVERROR(EINVAL));
    EXPECT_TRUE(logged("Unrecognized option 'bar'"));
    EXPECT_EQ(parse_option(nullptr, "foo", "ignored", rows), 0);
    EXPECT_EQ(parse_option(nullptr, "num", "5", testRows), 1);
}

TEST_F(CmdUtilsTest, ExitRowsUnwindWithStatusZeroAfterTheirHandler) {
    EXPECT_EQ(parse({"p", "-quit", "-num", "5"}), 0);
    EXPECT_EQ(handled, std::vector<std::string>{"quit=-num"});
    EXPECT_EQ(number, -1);
}

TEST_F(CmdUtilsTest, LocateOptionSkipsArgumentsOfRowsThatTakeThem) {
    Argv args{"p", "-num", "-foo", "-nofoo", "-zz", "-foo", "-v", "debug"};
    EXPECT_EQ(locate_option(args.argc(), args.argv(), testRows, "foo"), 3);
    EXPECT_EQ(locate_option(args.argc(), args.argv(), testRows, "num"), 1);
    // An unknown option is matched by its text and skips its argument.
    EXPECT_EQ(locate_option(args.argc(), args.argv(), testRows, "zz"), 4);
    EXPECT_EQ(locate_option(args.argc(), args.argv(), testRows, "v"), 6);
    EXPECT_EQ(locate_option(args.argc(), args.argv(), testRows, "absent"), 0);
}

TEST_F(CmdUtilsTest, LogLevelsByNameNumberAndRepeatPrefix) {
    struct Case {
        const char* arg;
        int level;
        bool skipRepeated;
    };
    const Case cases[] = {
        {"repeat+info", AV_LOG_INFO, false}, {"repeat", AV_LOG_WARNING, false},
        {"40", 40, true},                    {"debug", AV_LOG_DEBUG, true},
        {"quiet", AV_LOG_QUIET, true},       {"trace", AV_LOG_TRACE, true},
    };
    for (const Case& c : cases) {
        av_log_set_level(AV_LOG_WARNING);
        EXPECT_EQ(opt_loglevel(nullptr, "loglevel", c.arg), 0) << c.arg;
        EXPECT_EQ(av_log_get_level(), c.level) << c.arg;
        EXPECT_EQ((av_log_get_flags() & AV_LOG_SKIP_REPEATED) != 0, c.skipRepeated) << c.arg;
    }
    av_log_set_level(AV_LOG_INFO);
    EXPECT_EQ(exitStatusOf([] { opt_loglevel(nullptr, "loglevel", "loud"); }), 1);
    EXPECT_TRUE(logged("Invalid loglevel \"loud\". Possible levels are numbers or:"));
    for (const char* name : {"quiet", "panic", "fatal", "error", "warning", "info", "verbose",
                             "debug", "trace"}) {
        EXPECT_TRUE(logged(std::string("\"") + name + "\"")) << name;
    }
}

TEST_F(CmdUtilsTest, TheEarlyPassAppliesTheLogLevelAndTheBannerSwitch) {
    Argv args{"tvplay", "-hide_banner", "-v", "error", "file"};
    parse_loglevel(args.argc(), args.argv(), commonRows);
    EXPECT_EQ(av_log_get_level(), AV_LOG_ERROR);
    EXPECT_EQ(hide_banner, 1);
}

TEST_F(CmdUtilsTest, UnknownOptionsAreRoutedToTheLayerThatKnowsThem) {
    struct Case {
        const char* name;
        const char* arg;
        AVDictionary** dict;
        const char* key;
    };
    const Case cases[] = {
        {"threads", "2", &codec_opts, "threads"},
        {"b:v", "1M", &codec_opts, "b:v"},
        {"vb", "1M", &codec_opts, "vb"},                 // media letter in front
        {"enable_er", "1", &codec_opts, "enable_er"},     // a decoder's private option
        {"probesize", "32", &format_opts, "probesize"},
        {"rtsp_transport", "tcp", &format_opts, "rtsp_transport"}, // a demuxer's
        {"sws_flags", "bilinear", &sws_dict, "sws_flags"},
        {"dither_method", "triangular", &swr_opts, "dither_method"},
    };
    for (const Case& c : cases) {
        uninit_opts();
        EXPECT_EQ(opt_default(nullptr, c.name, c.arg), 0) << c.name;
        EXPECT_EQ(valueOf(*c.dict, c.key), c.arg) << c.name;
        int filled = 0;
        for (AVDictionary* d : {codec_opts, format_opts, sws_dict, swr_opts, resample_opts}) {
            filled += d != nullptr;
        }
        EXPECT_EQ(filled, 1) << c.name;
    }
}

TEST_F(CmdUtilsTest, RoutingEdgeCases) {
    // Known to the codec and the format layer alike: both take it.
    EXPECT_EQ(opt_default(nullptr, "strict", "experimental"), 0);
    EXPECT_EQ(valueOf(codec_opts, "strict"), "experimental");
    EXPECT_EQ(valueOf(format_opts, "strict"), "experimental");
    // A flags option given as +flag is appended.
    EXPECT_EQ(opt_default(nullptr, "sws_flags", "bicubic"), 0);
    EXPECT_EQ(opt_default(nullptr, "sws_flags", "+accurate_rnd"), 0);
    EXPECT_EQ(valueOf(sws_dict, "sws_flags"), "bicubic+accurate_rnd");
    // The generic debug option raises the log level.
    av_log_set_level(AV_LOG_INFO);
    EXPECT_EQ(opt_default(nullptr, "debug", "1"), 0);
    EXPECT_EQ(av_log_get_level(), AV_LOG_DEBUG);
    av_log_set_level(AV_LOG_INFO);
    // Refusals and failures.
    for (const char* name : {"srcw", "srch", "dstw", "dsth", "src_format", "dst_format"}) {
        EXPECT_EQ(opt_default(nullptr, name, "100"), AVERROR(EINVAL)) << name;
    }
    EXPECT_LT(opt_default(nullptr, "dither_method", "bogus"), 0);
    EXPECT_TRUE(logged("Error setting option dither_method."));
    EXPECT_EQ(opt_default(nullptr, "no_such_option_zz", "1"), AVERROR_OPTION_NOT_FOUND);
    EXPECT_EQ(swr_opts, nullptr);
}

TEST_F(CmdUtilsTest, TheDefaultRowRoutesFromTheCommandLine) {
    EXPECT_EQ(parse({"p", "-threads", "4", "-probesize", "64", "file"}), std::nullopt);
    EXPECT_EQ(valueOf(codec_opts, "threads"), "4");
    EXPECT_EQ(valueOf(format_opts, "probesize"), "64");
    EXPECT_EQ(plain, std::vector<std::string>{"file"});
}

const OptionGroupKind fileGroups[] = {
    {"output url", nullptr, OPT_OUTPUT},
    {"input url", "i", OPT_INPUT},
};

TEST_F(CmdUtilsTest, SplittingGroupsOptionsByFile) {
    SplitContext split;
    Argv args{"p", "-foo", "-threads", "2", "-infile", "4", "-i", "in.mp4",
              "-perfile", "5", "-spec:v", "x", "out.mp4"};
    ASSERT_EQ(split_commandline(&split, args.argc(), args.argv(), testRows, fileGroups, 2), 0);
    ASSERT_EQ(split.global_opts.nb_opts, 1);
    EXPECT_STREQ(split.global_opts.opts[0].key, "foo");
    EXPECT_STREQ(split.global_opts.opts[0].val, "1");

    ASSERT_EQ(split.groups[1].nb_groups, 1);
    ParsedGroup& input = split.groups[1].groups[0];
    EXPECT_STREQ(input.arg, "in.mp4");
    ASSERT_EQ(input.nb_opts, 1);
    EXPECT_STREQ(input.opts[0].key, "infile");
    EXPECT_EQ(valueOf(input.codec_opts, "threads"), "2");
    EXPECT_EQ(valueOf(input.sws_dict, "flags"), "bicubic");

    ASSERT_EQ(split.groups[0].nb_groups, 1);
    ParsedGroup& output = split.groups[0].groups[0];
    EXPECT_STREQ(output.arg, "out.mp4");
    ASSERT_EQ(output.nb_opts, 2);
    EXPECT_EQ(output.codec_opts, nullptr);

    EXPECT_EQ(parse_optgroup(&context, &output), 0);
    EXPECT_EQ(context.fileInt, 5);
    ASSERT_EQ(context.nbPerStream, 1);
    EXPECT_STREQ(context.perStream[0].specifier, "v");

    uninit_parse_context(&split);
    EXPECT_EQ(split.groups, nullptr);

    // An output option given before an input file is refused there.
    Argv misplaced{"p", "-perfile", "5", "-i", "in.mp4"};
    ASSERT_EQ(split_commandline(&split, misplaced.argc(), misplaced.argv(), testRows, fileGroups, 2),
              0);
    ASSERT_EQ(split.groups[1].nb_groups, 1);
    EXPECT_EQ(parse_optgroup(&context, &split.groups[1].groups[0]), AVERROR(EINVAL));
    EXPECT_TRUE(logged("Option perfile (a per-file number) cannot be applied to input url in.mp4 "
                       "-- you are trying to apply an input option to an output file or vice "
                       "versa. Move this option before the file it belongs to."));
    uninit_parse_context(&split);
}

TEST_F(CmdUtilsTest, SplittingFailuresAreReturned) {
    struct Case {
        Argv args;
        int result;
        const char* line;
    };
    Case cases[] = {
        {{"p", "-i"}, AVERROR(EINVAL), "Missing argument for option 'i'."},
        {{"p", "-num"}, AVERROR(EINVAL), "Missing argument for option 'num'."},
        {{"p", "-zz_unknown"}, AVERROR_OPTION_NOT_FOUND, "Unrecognized option 'zz_unknown'."},
        {{"p", "-srcw", "5"}, AVERROR(EINVAL), "Error parsing option 'srcw' with argument '5'."},
    };
    for (Case& c : cases) {
        SplitContext split;
        EXPECT_EQ(split_commandline(&split, c.args.argc(), c.args.argv(), testRows, fileGroups, 2),
                  c.result)
            << c.line;
        EXPECT_TRUE(logged(c.line)) << c.line;
        uninit_parse_context(&split);
    }
}

TEST_F(CmdUtilsTest, SplittingTakesNoBeforeBooleansAndWarnsOfTrailingOptions) {
    SplitContext split;
    Argv args{"p", "-nofoo", "-perfile", "3", "--", "-odd-name"};
    ASSERT_EQ(split_commandline(&split, args.argc(), args.argv(), testRows, fileGroups, 2), 0);
    ASSERT_EQ(split.global_opts.nb_opts, 1);
    EXPECT_STREQ(split.global_opts.opts[0].val, "0");
    ASSERT_EQ(split.groups[0].nb_groups, 1);
    EXPECT_STREQ(split.groups[0].groups[0].arg, "-odd-name");
    uninit_parse_context(&split);

    Argv trailing{"p", "out.mp4", "-perfile", "3"};
    ASSERT_EQ(split_commandline(&split, trailing.argc(), trailing.argv(), testRows, fileGroups, 2),
              0);
    EXPECT_TRUE(logged("Trailing options were found on the commandline."));
    uninit_parse_context(&split);
}

TEST_F(CmdUtilsTest, GrowArrayZeroFillsNewElementsOnly) {
    int count = 3;
    auto* values = static_cast<int*>(av_malloc_array(3, sizeof(int)));
    values[0] = 7;
    values[1] = 8;
    values[2] = 9;
    values = static_cast<int*>(grow_array(values, sizeof(int), &count, 5));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{7, 8, 9, 0, 0}));
    EXPECT_EQ(grow_array(values, sizeof(int), &count, 5), values);
    EXPECT_EQ(exitStatusOf([&] { grow_array(values, sizeof(int), &count, INT32_MAX / 4); }), 1);
    EXPECT_TRUE(logged("Array too big."));
    av_free(values);
}

TEST_F(CmdUtilsTest, APerFileRowWithoutDirectionIsABrokenPrecondition) {
    const OptionRow rows[] = {{"bad", OPT_PERFILE | OPT_OFFSET, OptionDestination(size_t(0)), "",
                               nullptr},
                              {nullptr, 0, nullptr, nullptr, nullptr}};
    check_options(testRows);
    check_options(rows);
    EXPECT_TRUE(logged("Assert failed: po->flags & (0x40000 | 0x80000)"));
}

TEST_F(CmdUtilsTest, HelpOptionsListMatchingRowsWithTheirArguments) {
    std::string out = tess::test::captureStdout(
        [] { show_help_options(testRows, "Expert options:", OPT_EXPERT, 0, 0); });
    EXPECT_EQ(out, "Expert options:\n"
                   "-hand arg           a handler\n"
                   "-default            generic catch all option\n"
                   "\n");
    out = tess::test::captureStdout(
        [] { show_help_options(testRows, "None:", OPT_EXPERT, OPT_AUDIO, 0); });
    EXPECT_EQ(out, "None:\n-hand arg           a handler\n\n");
    out = tess::test::captureStdout(
        [] { show_help_options(testRows, "Nothing:", OPT_INPUT, 0, OPT_VIDEO); });
    EXPECT_EQ(out, "\n");
}

TEST_F(CmdUtilsTest, TheBannerNamesTheProgramItsVersionAndTheFfmpegLibraries) {
    av_log_set_callback(log_callback_help);
    Argv args{"tvplay", "file"};
    std::string out =
        tess::test::captureStdout([&] { show_banner(args.argc(), args.argv(), commonRows); });
    EXPECT_EQ(out.rfind("tvplay version 1.0.25 Copyright (c) 2003-2016 the tvplay developers\n"
                        "  built with ",
                        0),
              0u)
        << out;
    EXPECT_NE(out.find("  configuration: --prefix=/usr --enable-shared\n"), std::string::npos);
    EXPECT_NE(out.find(std::string("libavcodec (") + avcodec_license() + ")"), std::string::npos);
    EXPECT_NE(out.find(std::string("libswresample (") + swresample_license() + ")"),
              std::string::npos);

    hide_banner = 1;
    EXPECT_EQ(tess::test::captureStdout([&] { show_banner(args.argc(), args.argv(), commonRows); }),
              "");
}

TEST_F(CmdUtilsTest, TheHelpCallbackPrintsEveryLevelMasked) {
    av_log_set_callback(log_callback_help);
    av_log_set_level(AV_LOG_ERROR);
    const std::string out = tess::test::captureStdout([] {
        av_log(nullptr, AV_LOG_TRACE, "url rtsp://u:pw@127.0.0.1/x password=pw\n");
    });
    EXPECT_EQ(out, "url rtsp://***@127.0.0.1/x password=***\n");
}

TEST_F(CmdUtilsTest, ErrorsArePrintedWithFfmpegsOrTheSystemsText) {
    print_error("in.mp4", AVERROR_EOF);
    EXPECT_TRUE(logged("in.mp4: End of file"));
    print_error("in.mp4", AVERROR(ENOENT));
    EXPECT_TRUE(logged("in.mp4: No such file or directory"));
}

TEST_F(CmdUtilsTest, RotationComesFromMetadataOrTheDisplayMatrix) {
    AVFormatContext* ctx = avformat_alloc_context();
    AVStream* st = avformat_new_stream(ctx, nullptr);
    EXPECT_EQ(get_rotation(st), 0);
    av_dict_set(&st->metadata, "rotate", "-90", 0);
    EXPECT_EQ(get_rotation(st), 270);
    av_dict_set(&st->metadata, "rotate", "450", 0);
    EXPECT_EQ(get_rotation(st), 90);
    av_dict_set(&st->metadata, "rotate", "45", 0);
    EXPECT_EQ(get_rotation(st), 45);
    EXPECT_TRUE(logged("Odd rotation angle."));
    av_dict_set(&st->metadata, "rotate", nullptr, 0);
    auto* matrix = reinterpret_cast<int32_t*>(
        av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    // The matrix of a picture turned 90 degrees counter-clockwise is shown
    // turned back by 90 degrees.
    av_display_rotation_set(matrix, 90);
    EXPECT_NEAR(get_rotation(st), 90, 1e-9);
    av_display_rotation_set(matrix, -90);
    EXPECT_NEAR(get_rotation(st), 270, 1e-9);
    // Metadata other than "0" wins over the matrix.
    av_dict_set(&st->metadata, "rotate", "180", 0);
    EXPECT_EQ(get_rotation(st), 180);
    av_dict_set(&st->metadata, "rotate", "0", 0);
    EXPECT_NEAR(get_rotation(st), 270, 1e-9);
    avformat_free_context(ctx);
}

// The report file, in a private working directory.
class ReportTest : public CmdUtilsTest {
protected:
    void SetUp() override {
        CmdUtilsTest::SetUp();
        char saved[4096];
        ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
        savedDir = saved;
        ASSERT_EQ(chdir(home.path().c_str()), 0);
    }
    void TearDown() override {
        if (report_file != nullptr) {
            fclose(report_file);
            report_file = nullptr;
        }
        report_file_level = AV_LOG_DEBUG;
        EXPECT_EQ(chdir(savedDir.c_str()), 0);
        CmdUtilsTest::TearDown();
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        DIR* dir = opendir(home.path().c_str());
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.emplace_back(entry->d_name);
            }
        }
        closedir(dir);
        return names;
    }
    static std::string contents(const std::string& path) {
        fflush(report_file);
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    tess::test::TempHome home;
    std::string savedDir;
};

TEST_F(ReportTest, TheTemplateNamesTheFileAfterTheProgramAndTheTime) {
    ASSERT_EQ(init_report("file=%p-%t.log:level=32"), 0);
    std::vector<std::string> names = files();
    ASSERT_EQ(names.size(), 1u);
    const std::string& name = names[0];
    ASSERT_EQ(name.size(), std::string("tvplay-20261207-090503.log").size()) << name;
    EXPECT_EQ(name.substr(0, 7), "tvplay-");
    EXPECT_EQ(name.substr(22), ".log");
    EXPECT_EQ(name[15], '-');
    for (int i : {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21}) {
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(name[i]))) << name;
    }
    av_log(nullptr, AV_LOG_INFO, "kept at info\n");
    av_log(nullptr, AV_LOG_VERBOSE, "dropped at verbose\n");
    av_log(nullptr, AV_LOG_ERROR, "open rtsp://u:secret@127.0.0.1/x\n");
    const std::string text = contents(home.file(names[0]));
    EXPECT_NE(text.find("tvplay started on "), std::string::npos) << text;
    EXPECT_NE(text.find("Report written to \"" + names[0] + "\""), std::string::npos);
    EXPECT_NE(text.find("kept at info\n"), std::string::npos);
    EXPECT_EQ(text.find("dropped at verbose"), std::string::npos);
    EXPECT_NE(text.find("open rtsp://***@127.0.0.1/x\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("secret"), std::string::npos);
    // The report's lines also reach the program's log.
    EXPECT_TRUE(logged("kept at info"));
    // Opened once per process.
    EXPECT_EQ(init_report("file=other.log"), 0);
    EXPECT_EQ(files().size(), 1u);
}

TEST_F(ReportTest, ANameFromTheEnvironmentStaysInTheWorkingDirectory) {
    ASSERT_EQ(init_report("file=../../tmp/evil-%p.log"), 0);
    EXPECT_EQ(files(), std::vector<std::string>{"evil-tvplay.log"});
    fclose(report_file);
    report_file = nullptr;
    av_log_set_callback(ffmpeg_log_callback);
    for (const char* env : {"file=..", "file=sub/.", "file=a/"}) {
        EXPECT_EQ(init_report(env), AVERROR(EINVAL)) << env;
        EXPECT_EQ(report_file, nullptr) << env;
    }
    EXPECT_EQ(files(), std::vector<std::string>{"evil-tvplay.log"});
}

TEST_F(ReportTest, BadReportSettings) {
    EXPECT_EQ(exitStatusOf([] { (void)init_report("level=loud"); }), 1);
    EXPECT_TRUE(logged("Invalid report file level"));
    EXPECT_EQ(report_file, nullptr);
    ASSERT_EQ(init_report("file=r.log:colour=red"), 0);
    EXPECT_TRUE(logged("Unknown key 'colour' in FFREPORT"));
    EXPECT_EQ(files(), std::vector<std::string>{"r.log"});
}

TEST_F(ReportTest, TheCommandLineIsWrittenQuotedAndMasked) {
    Argv args{"tvplay", "-report", "a b", "x-1.5", "rtsp://u:pw@127.0.0.1/x"};
    unsetenv("FFREPORT");
    parse_loglevel(args.argc(), args.argv(), commonRows);
    std::vector<std::string> names = files();
    ASSERT_EQ(names.size(), 1u);
    const std::string text = contents(home.file(names[0]));
    EXPECT_NE(text.find("Command line:\ntvplay -report \"a b\" x-1.5 \"rtsp://***@127.0.0.1/x\"\n"),
              std::string::npos)
        << text;
}

TEST(CmdUtilsPresetTest, PresetsAreLookedForByNameThenWithTheCodecName) {
    tess::test::TempHome home;
    unsetenv("FFMPEG_DATADIR");
    ASSERT_EQ(mkdir(home.file(".ffmpeg").c_str(), 0700), 0);
    std::ofstream(home.file(".ffmpeg/libx264-fast.ffpreset")) << "preset=fast\n";
    char path[1024];
    FILE* f = get_preset_file(path, sizeof(path), "fast", 0, "libx264");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(std::string(path), home.file(".ffmpeg/libx264-fast.ffpreset"));

    // The data folder comes first.
    ASSERT_EQ(mkdir(home.file("data").c_str(), 0700), 0);
    std::ofstream(home.file("data/fast.ffpreset")) << "preset=fast\n";
    setenv("FFMPEG_DATADIR", home.file("data").c_str(), 1);
    f = get_preset_file(path, sizeof(path), "fast", 0, "libx264");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(std::string(path), home.file("data/fast.ffpreset"));
    unsetenv("FFMPEG_DATADIR");

    EXPECT_EQ(get_preset_file(path, sizeof(path), "absent", 0, nullptr), nullptr);
    f = get_preset_file(path, sizeof(path), home.file("data/fast.ffpreset").c_str(), 1, nullptr);
    ASSERT_NE(f, nullptr);
    fclose(f);
}

TEST(CmdUtilsPresetTest, YesNoReadsTheFirstCharacterOfEachLine) {
    FILE* input = tess::test::memoryFile();
    ASSERT_NE(input, nullptr);
    fputs("yes please\nno\nY", input);
    fflush(input);
    rewind(input);
    int saved = dup(0);
    dup2(fileno(input), 0);
    clearerr(stdin);
    EXPECT_EQ(read_yesno(), 1);
    EXPECT_EQ(read_yesno(), 0);
    EXPECT_EQ(read_yesno(), 1);
    EXPECT_EQ(read_yesno(), 0); // end of input
    dup2(saved, 0);
    close(saved);
    clearerr(stdin);
    fclose(input);
}

TEST(CmdUtilsTemplateTest, TemplateExpansion) {
    struct tm when = {};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 3;
    const std::pair<const char*, const char*> cases[] = {
        {"%p-%t.log", "tvplay-20261207-090503.log"},
        {"100%%", "100%"},
        {"a%xb", "ab"},
        {"end%", "end"},
        {"plain", "plain"},
    };
    for (const auto& [tmpl, expected] : cases) {
        AVBPrint bp;
        av_bprint_init(&bp, 0, AV_BPRINT_SIZE_UNLIMITED);
        expand_filename_template(&bp, tmpl, &when);
        EXPECT_STREQ(bp.str, expected) << tmpl;
        av_bprint_finalize(&bp, nullptr);
    }
}

TEST(CmdUtilsTemplateTest, ArgumentsOutsideThePlainSetAreQuotedAndEscaped) {
    const std::pair<const char*, const char*> cases[] = {
        {"x-1.5", "x-1.5"},
        {"a b", "\"a b\""},
        {"$HOME", "\"\\$HOME\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"tab\there", "\"tab\\x09here\""},
        {"back\\slash`", "\"back\\\\slash\\`\""},
        {"Z@_:/,+", "Z@_:/,+"},
    };
    for (const auto& [arg, expected] : cases) {
        report_file = tess::test::memoryFile();
        ASSERT_NE(report_file, nullptr);
        dump_argument(arg);
        std::rewind(report_file);
        char buffer[128] = {0};
        size_t n = fread(buffer, 1, sizeof(buffer) - 1, report_file);
        EXPECT_EQ(std::string(buffer, n), expected) << arg;
        fclose(report_file);
        report_file = nullptr;
    }
}

} // namespace
