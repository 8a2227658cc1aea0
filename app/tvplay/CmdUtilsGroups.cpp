// Cutting a command line into option groups, one per input or output file.
#include "app/tvplay/CmdUtils.h"

extern "C" {
#include <libavutil/mem.h>
}

#include <cerrno>
#include <cstring>

namespace {

// Turns argv into one list of global options and, for each kind of group, a list of groups that
// each end in a file name or a separator's argument. split_commandline gathers options in
// cur_group; once the file name turns up, finish_group moves them, together with the dictionaries
// held in codec_opts and its siblings, into that kind's list. Options therefore belong to the file
// that follows them. parse_optgroup later applies one group through write_option. Keys, values and
// arguments stay pointers into argv, so argv must outlive the context.
const OptionGroupKind globalGroup = {"global", nullptr, 0};

// Appends to the global list or to the group being gathered. The strings and the row are stored as
// pointers, not copied, and val may be null for an OPT_EXIT row at the end of the line.
void add_opt(SplitContext* octx, const OptionRow* opt, const char* key, const char* val) {
    // A single one of these three flags is enough to tie the option to a file; with none of them
    // it is global wherever it stands on the line.
    bool global = !(opt->flags & (OPT_PERFILE | OPT_SPEC | OPT_OFFSET));
    ParsedGroup* g = global ? &octx->global_opts : &octx->cur_group;
    g->opts = static_cast<ParsedOption*>(
        grow_array(g->opts, sizeof(*g->opts), &g->nb_opts, g->nb_opts + 1));
    // grow_array has already raised nb_opts, so the new slot is the last one.
    g->opts[g->nb_opts - 1] = ParsedOption{opt, key, val};
}

void freeGroup(ParsedGroup* g) {
    av_freep(&g->opts);
    av_dict_free(&g->codec_opts);
    av_dict_free(&g->format_opts);
    av_dict_free(&g->resample_opts);
    av_dict_free(&g->sws_dict);
    av_dict_free(&g->swr_opts);
}

} // namespace

// Overwrites the whole context without freeing anything, so it must not run on one still in use.
// The groups table is pointed to, not copied, and has to live as long as the context.
void init_parse_context(SplitContext* octx, const OptionGroupKind* groups, int nb_groups) {
    std::memset(octx, 0, sizeof(*octx));
    octx->groups = static_cast<ParsedGroupList*>(av_calloc(nb_groups, sizeof(*octx->groups)));
    if (octx->groups == nullptr) {
        exit_program(1);
    }
    octx->nb_groups = nb_groups;
    for (int i = 0; i < nb_groups; i++) {
        octx->groups[i].group_def = &groups[i];
    }
    octx->global_opts.group_def = &globalGroup;
    octx->global_opts.arg = "";
    init_opts();
}

void uninit_parse_context(SplitContext* octx) {
    for (int i = 0; i < octx->nb_groups; i++) {
        ParsedGroupList* l = &octx->groups[i];
        for (int j = 0; j < l->nb_groups; j++) {
            freeGroup(&l->groups[j]);
        }
        av_freep(&l->groups);
    }
    av_freep(&octx->groups);
    // Only the option arrays are freed here: finish_group puts dictionaries into listed groups,
    // never into cur_group or global_opts.
    av_freep(&octx->cur_group.opts);
    av_freep(&octx->global_opts.opts);
    octx->nb_groups = 0;
    uninit_opts();
}

// Closes the current group under the kind at group_idx. Ownership of the option array and the five
// dictionaries passes to the listed group, whose freeing is left to uninit_parse_context.
void finish_group(SplitContext* octx, int group_idx, const char* arg) {
    ParsedGroupList* l = &octx->groups[group_idx];
    l->groups = static_cast<ParsedGroup*>(
        grow_array(l->groups, sizeof(*l->groups), &l->nb_groups, l->nb_groups + 1));
    ParsedGroup* g = &l->groups[l->nb_groups - 1];
    *g = octx->cur_group;
    g->arg = arg;
    g->group_def = l->group_def;
    g->sws_dict = sws_dict;
    g->swr_opts = swr_opts;
    g->codec_opts = codec_opts;
    g->format_opts = format_opts;
    g->resample_opts = resample_opts;
    // The group now owns these dictionaries. Without the reset, the next file's options would land
    // in the same ones and they would be freed twice.
    codec_opts = nullptr;
    format_opts = nullptr;
    resample_opts = nullptr;
    sws_dict = nullptr;
    swr_opts = nullptr;
    init_opts();
    // Drops the second pointer to the option array just handed over, so the next group starts with
    // an empty array of its own.
    std::memset(&octx->cur_group, 0, sizeof(octx->cur_group));
}

// Gives the index of the kind whose separator equals opt, with the dash already removed, or -1. A
// kind with a null separator can't be matched here.
int match_group_separator(const OptionGroupKind* groups, int nb_groups, const char* opt) {
    for (int i = 0; i < nb_groups; i++) {
        if (groups[i].sep != nullptr && std::strcmp(groups[i].sep, opt) == 0) {
            return i;
        }
    }
    return -1;
}

// Tries each argument in a fixed order: file name, group separator, option row, AVOption, then the
// "no" form of a boolean row. An error return leaves the context filled as far as it got, so it
// still needs uninit_parse_context.
int split_commandline(SplitContext* octx, int argc, char** argv, const OptionRow* options,
                      const OptionGroupKind* groups, int nb_groups) {
    init_parse_context(octx, groups, nb_groups);
    av_log(nullptr, AV_LOG_DEBUG, "Splitting the commandline.\n");
    int optindex = 1;
    // Chosen so that dashdash + 1 can't equal optindex before a "--" has been seen.
    int dashdash = -2;
    auto next = [&]() -> const char* { return optindex < argc ? argv[optindex++] : nullptr; };

    while (optindex < argc) {
        const char* opt = argv[optindex++];
        av_log(nullptr, AV_LOG_DEBUG, "Reading option '%s' ...", opt);
        if (opt[0] == '-' && opt[1] == '-' && opt[2] == '\0') {
            dashdash = optindex;
            continue;
        }
        // A lone "-" counts as a file name, and so does the one argument right after "--". With
        // "--" at index 3, dashdash becomes 4; reading index 4 moves optindex to 5, which matches.
        if (opt[0] != '-' || opt[1] == '\0' || dashdash + 1 == optindex) {
            finish_group(octx, 0, opt);
            av_log(nullptr, AV_LOG_DEBUG, " matched as %s.\n", groups[0].name);
            continue;
        }
        opt++;

        int kind = match_group_separator(groups, nb_groups, opt);
        if (kind >= 0) {
            const char* arg = next();
            if (arg == nullptr) {
                av_log(nullptr, AV_LOG_ERROR, "Missing argument for option '%s'.\n", opt);
                return AVERROR(EINVAL);
            }
            finish_group(octx, kind, arg);
            av_log(nullptr, AV_LOG_DEBUG, " matched as %s with argument '%s'.\n",
                   groups[kind].name, arg);
            continue;
        }

        const OptionRow* po = find_option(options, opt);
        if (po->name != nullptr) {
            const char* arg = "1";
            if (po->flags & OPT_EXIT) {
                // A missing argument is allowed here and stored as null, unlike for OPT_HAS_ARG
                // rows.
                arg = next();
            } else if (po->flags & OPT_HAS_ARG) {
                arg = next();
                if (arg == nullptr) {
                    av_log(nullptr, AV_LOG_ERROR, "Missing argument for option '%s'.\n", opt);
                    return AVERROR(EINVAL);
                }
            }
            add_opt(octx, po, opt, arg);
            av_log(nullptr, AV_LOG_DEBUG, " matched as option '%s' (%s) with argument '%s'.\n",
                   po->name, po->help, arg != nullptr ? arg : "");
            continue;
        }

        // The next argument is only looked at. It is consumed once opt_default accepts the pair,
        // so an unknown name leaves it for the next round.
        if (optindex < argc) {
            int ret = opt_default(nullptr, opt, argv[optindex]);
            if (ret >= 0) {
                av_log(nullptr, AV_LOG_DEBUG, " matched as AVOption '%s' with argument '%s'.\n",
                       opt, argv[optindex]);
                optindex++;
                continue;
            }
            if (ret != AVERROR_OPTION_NOT_FOUND) {
                av_log(nullptr, AV_LOG_ERROR, "Error parsing option '%s' with argument '%s'.\n",
                       opt, argv[optindex]);
                return ret;
            }
        }

        // For "-nofoo" the row "foo" is looked up and, if boolean, stored with the key "nofoo" and
        // the value "0". Coming last, this can't hide a row or AVOption whose own name begins with
        // "no".
        if (opt[0] == 'n' && opt[1] == 'o') {
            po = find_option(options, opt + 2);
            if (po->name != nullptr && (po->flags & OPT_BOOL)) {
                add_opt(octx, po, opt, "0");
                av_log(nullptr, AV_LOG_DEBUG, " matched as option '%s' (%s) with argument 0.\n",
                       po->name, po->help);
                continue;
            }
        }

        av_log(nullptr, AV_LOG_ERROR, "Unrecognized option '%s'.\n", opt);
        return AVERROR_OPTION_NOT_FOUND;
    }

    // Options after the last file belong to no group. They cause a warning, not a failure, and are
    // not added to any list.
    if (octx->cur_group.nb_opts != 0 || codec_opts != nullptr || format_opts != nullptr ||
        resample_opts != nullptr) {
        av_log(nullptr, AV_LOG_WARNING, "Trailing options were found on the commandline.\n");
    }
    av_log(nullptr, AV_LOG_DEBUG, "Finished splitting the commandline.\n");
    return 0;
}

// Applies the options in command line order and stops at the first failure, leaving the earlier
// ones applied.
int parse_optgroup(void* optctx, ParsedGroup* g) {
    av_log(nullptr, AV_LOG_DEBUG, "Parsing a group of options: %s %s.\n", g->group_def->name,
           g->arg);
    for (int i = 0; i < g->nb_opts; i++) {
        const ParsedOption* o = &g->opts[i];
        // Kind flags of 0, as in globalGroup, accept any option; otherwise the option must share
        // at least one flag bit with the kind.
        if (g->group_def->flags != 0 && !(g->group_def->flags & o->opt->flags)) {
            av_log(nullptr, AV_LOG_ERROR,
                   "Option %s (%s) cannot be applied to %s %s -- you are trying to apply an "
                   "input option to an output file or vice versa. Move this option before the "
                   "file it belongs to.\n",
                   o->key, o->opt->help, g->group_def->name, g->arg);
            return AVERROR(EINVAL);
        }
        av_log(nullptr, AV_LOG_DEBUG, "Applying option %s (%s) with argument %s.\n", o->key,
               o->opt->help, o->val != nullptr ? o->val : "");
        int ret = write_option(optctx, o->opt, o->key, o->val);
        if (ret < 0) {
            return ret;
        }
    }
    av_log(nullptr, AV_LOG_DEBUG, "Successfully parsed a group of options.\n");
    return 0;
}
