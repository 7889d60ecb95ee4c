// The host's command line. acutPrintf writes to it; everything written is kept so that tests can
// read it, and an optional echo sends it to standard output as it is written (qvhost turns it on).
#pragma once

#include <string>

// printf-style output to the command line, as the host's acutPrintf. Returns the count of
// characters written.
int acutPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Shows the host's text screen (recorded).
int acedTextScr();
int acedGraphScr();

namespace qv::cmdline {
// Everything written since the last clear.
const std::string& text();
// Returns the text and clears it.
std::string take();
void clear();
void setEcho(bool echo);
// How often acedTextScr was called since the last clear.
int textScreenCount();
// Writes text as it stands (no formatting).
void write(const std::string& text);
}  // namespace qv::cmdline
