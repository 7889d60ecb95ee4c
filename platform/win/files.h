// Reading and replacing files of users safely: the host's drawings, plots, exports and the
// settings file go through these.
//
// A file is replaced through a temporary file of a unique name in the target's folder
// (NAME.PID.XXXXXX.tmp), renamed over the target only when everything was written. The target
// keeps its mode; a target the user may not write is refused; a symbolic link is written through
// to the file it names (the link stays). Temporary files that a killed process left behind are
// removed by the next replace or open of the same file.
//
// Every failure is reported with the operating system's reason; nothing here throws for a
// file-system error.
#pragma once

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qv::files {

// The operating system's text for an errno value ("Permission denied").
std::string reason(int error);

// The file a path names after following every symbolic link (a link to a file that does not
// exist yet names that file). False with the reason (a loop of links, a folder in the way).
bool resolveTarget(const std::string& path, std::string& target, std::string& error);

// Writes the file at path through a temporary file: write() puts the content on the stream and
// returns false (with error set) to give up. False (the old file unchanged, no temporary left)
// on any failure; error then says what happened and why, naming path.
bool replaceFile(const std::string& path,
                 const std::function<bool(std::FILE*, std::string&)>& write, std::string& error);
bool replaceFile(const std::string& path, std::initializer_list<std::string_view> pieces,
                 std::string& error);

// Removes the temporary files of path left by processes that no longer run.
void removeStaleTemporaries(const std::string& path);

// Opens path for reading. -1 with the reason ("name: Permission denied", "name: is a folder")
// when it cannot be read as a file; errno then tells why (ENOENT: there is no such file).
int openForReading(const std::string& path, std::string& error);

// Reads the rest of an open file into out, refusing more than limit bytes.
bool readRest(int fd, std::string& out, std::size_t limit, const std::string& path,
              std::string& error);

// At most max characters of a text as it may stand in a message: printable characters as they
// are, others as "?", "..." when cut.
std::string excerpt(std::string_view text, std::size_t max = 40);

}  // namespace qv::files
