// The standalone player's general help, which the option layer's help
// rows print. Kept in a file of its own: a program that brings its own
// general help links the option layer without this one.
#include "app/tvplay/TvPlay.h"
#include "engine/base/StdoutLog.h"

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstdio>

extern "C" void show_help_default(const char*, const char*) {
    av_log_set_callback(log_callback_help);
    show_usage();
    show_help_options(options, "Main options:", 0, OPT_EXPERT, 0);
    show_help_options(options, "Advanced options:", OPT_EXPERT, 0, 0);
    tess::logToStdout("\n");
    show_help_children(avcodec_get_class(), AV_OPT_FLAG_DECODING_PARAM);
    show_help_children(avformat_get_class(), AV_OPT_FLAG_DECODING_PARAM);
    show_help_children(sws_get_class(), AV_OPT_FLAG_ENCODING_PARAM);
    tess::logToStdout("\nWhile playing:\n"
                "  q, ESC             quit\n"
                "  f                  full screen on or off\n"
                "  p, space           pause or resume\n"
                "  m                  sound on or off\n"
                "  9, 0 or /, *       volume down, up\n"
                "  a, v, t            next audio, video, subtitle stream\n"
                "  c                  next program\n"
                "  w                  next show mode\n"
                "  s                  step one frame\n"
                "  left, right        seek 10 seconds back, forward\n"
                "  down, up           seek 1 minute back, forward\n"
                "  page down, up      seek 10 minutes back, forward\n"
                "  right click        seek to the clicked share of the width\n"
                "  left double-click  full screen on or off\n");
}
