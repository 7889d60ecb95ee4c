/*
 * Collects command-line output and text-screen requests in one process-wide record, which the
 * functions below fill, read and reset.
 */
#include "platform/host/cmdline.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {
struct CommandLine {
    std::string text;
    bool echo = false;
    int textScreens = 0;
};
CommandLine& line() {
    static CommandLine c;
    return c;
}
}  // namespace

namespace qv::cmdline {
const std::string& text() { return line().text; }
std::string take() {
    std::string out = std::move(line().text);
    // A moved-from string has an unspecified value, so it is emptied explicitly; the text-screen
    // count is kept.
    line().text.clear();
    return out;
}
void clear() {
    line().text.clear();
    line().textScreens = 0;
}
void setEcho(bool echo) { line().echo = echo; }
int textScreenCount() { return line().textScreens; }
void write(const std::string& text) {
    line().text += text;
    if (line().echo) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}
}  // namespace qv::cmdline

int acutPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // second pass.
    va_list copy;
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        va_end(args);
        return 0;
    }
    // One extra byte holds the terminating zero: "abc" gives needed 3, a buffer of 4, and 3
    // characters passed on.
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    qv::cmdline::write(std::string(buffer.data(), static_cast<std::size_t>(needed)));
    return needed;
}

int acedTextScr() {
    ++line().textScreens;
    return 5100;  // RTNORM
}

int acedGraphScr() { return 5100; }
