// Where the program's per-user files live on Linux, after the XDG base
// directory rules: each folder is the variable's value when it is an
// absolute path, else the default under $HOME (or the account's home
// directory when HOME is unset), followed by "/Tessaview/".
//
// Nothing is created here. Read the environment on each call, so a test
// that moves HOME sees the new folders. Any thread (the environment must
// not change meanwhile).
#pragma once

#include <string>

namespace tess::linuxdirs {

// $HOME when it is an absolute path, else the account's home directory.
std::string homeDirectory();
// One XDG base folder ending in "/": the variable's value when it is an
// absolute path, else the default under the home directory; no program
// folder appended (e.g. baseDirectory("XDG_CONFIG_HOME", ".config")).
std::string baseDirectory(const char* variable, const char* defaultUnderHome);

// $XDG_DATA_HOME/Tessaview/ (default ~/.local/share/Tessaview/): the
// writable directory.
std::string dataDirectory();
// $XDG_CACHE_HOME/Tessaview/ (default ~/.cache/Tessaview/).
std::string cacheDirectory();
// $XDG_CONFIG_HOME/Tessaview/ (default ~/.config/Tessaview/): settings.
std::string configDirectory();
// The folder holding the running program, ending in "/".
std::string executableDirectory();

} // namespace tess::linuxdirs
