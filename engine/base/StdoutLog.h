// The standard-output sink of the engine's log, for the texts whose reader
// is the program's standard output itself (a command-line player's
// information and help, a peer or router exchange traced for the person
// running the program, lines scripts and tests read).
//
// tess::logToStdout formats printf-style and writes the text to standard
// output exactly as formatted: no date in front, no line feed added, no
// length cut, flushed at once. Like tess::log it then offers the text to
// the engine console and to the log sink (tess::setLogSink), as it stands
// (it may hold several lines, or end without a line feed). Any thread may
// call it; one call's text is written in one piece.
#pragma once

namespace tess {

void logToStdout(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace tess
