/*
 * Replaces a file by writing a temporary file beside it and renaming that over the target, and
 * reads files with a size limit. A replace first follows symbolic links to the real target, checks
 * that it may be written, clears out leftovers of dead processes, then creates, fills, closes and
 * renames the temporary file. A failure on the way removes the temporary file and leaves the
 * target as it was. Errors come back as text that starts from the caller's path, not from the
 * resolved one. The functions share no state besides errno, so its value is saved before further
 * system calls can change it.
 */
#include "platform/win/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace qv::files {

namespace {

// resolveTarget follows 40 links and gives up with ELOOP if the 41st step is still a link, which
// also ends a loop of links.
constexpr int kMaxLinks = 40;  // as the kernel's own limit for one path

// A bare name gives "." and a file directly under the root gives "/", so the result can be opened
// as a folder in each case: "a/b.txt" gives "a", "b.txt" gives ".", "/b.txt" gives "/".
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a new file gets: 0666 less the process's umask.
mode_t newFileMode() {
    // The umask can only be read by setting it, so it is set to 0 for a moment and put back at
    // once. With a umask of 022 the result is 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// An empty text is not a number here, so a temporary name with nothing where the process id
// belongs is rejected.
bool isDigits(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

}  // namespace

std::string reason(int error) {
    return std::strerror(error);
}

// Follows links by hand, one lstat and readlink per step, because the target may not exist yet.
// The error names the path the caller gave, not the link at which the search stopped.
bool resolveTarget(const std::string& path, std::string& target, std::string& error) {
    std::string at = path;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0) {
            // ENOENT also covers a missing folder. That counts as success here, and replaceFile
            // then fails when it tries to create the temporary file in that folder.
            if (errno == ENOENT) {  // a new file (or a link to one not made yet)
                target = at;
                return true;
            }
            error = path + ": " + reason(errno);
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            target = at;
            return true;
        }
        if (hops >= kMaxLinks) {
            error = path + ": " + reason(ELOOP);
            return false;
        }
        char buffer[4096];
        ssize_t n = ::readlink(at.c_str(), buffer, sizeof buffer);
        // readlink neither terminates the text nor reports that it cut it, so a completely filled
        // buffer is treated as a name that is too long.
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) {
            error = path + ": " + reason(n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        std::string link(buffer, static_cast<std::size_t>(n));
        // A relative link counts from the folder that holds the link, not from the current folder:
        // "/d/a.txt" linking to "../e/b.txt" continues at "/d/../e/b.txt".
        at = (!link.empty() && link[0] == '/') ? link : folderOf(at) + "/" + link;
    }
}

// Works by best effort: a path that cannot be resolved or a folder that cannot be listed ends it
// silently, and the result of each unlink is ignored.
void removeStaleTemporaries(const std::string& path) {
    std::string target;
    std::string ignored;
    if (!resolveTarget(path, target, ignored))
        return;
    const std::string folder = folderOf(target);
    const std::string prefix = nameOf(target) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (dirent* entry = ::readdir(dir)) {
        // The shortest tail after the prefix is 12 characters: one digit, a dot, six characters
        // and ".tmp". For the target "plan.dwg", the entry "plan.dwg.4711.aB3xYz.tmp" leaves
        // "4711.aB3xYz" as the middle part, with the dot at 4 and 11 - 4 - 1 = 6 characters after
        // it. The strict match keeps similarly named files of the user from being deleted.
        std::string_view name = entry->d_name;
        // NAME.PID.XXXXXX.tmp
        if (name.size() < prefix.size() + 12 || name.substr(0, prefix.size()) != prefix ||
            name.substr(name.size() - 4) != ".tmp")
            continue;
        std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        auto dot = middle.find('.');
        if (dot == std::string_view::npos || middle.size() - dot - 1 != 6 ||
            !isDigits(middle.substr(0, dot)))
            continue;
        long pid = std::strtol(std::string(middle.substr(0, dot)).c_str(), nullptr, 10);
        // Zero and negative ids address process groups in kill, so they must not reach it. Files
        // with this process's own id may belong to a replace that is still going on.
        if (pid <= 0 || pid == ::getpid())
            continue;
        // Signal 0 sends nothing and just tests whether the process exists. Only ESRCH proves that
        // it is gone; EPERM, for one, means that it runs under another user.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;  // still running
        ::unlink((folder + "/" + std::string(name)).c_str());
    }
    ::closedir(dir);
}

// The content callback runs after the target has been checked and the temporary file has been
// created, and it must not close the stream, which is closed here. An error text it sets takes
// precedence over the one from errno.
bool replaceFile(const std::string& path,
                 const std::function<bool(std::FILE*, std::string&)>& write, std::string& error) {
    std::string target;
    if (!resolveTarget(path, target, error)) {
        error = "cannot write " + error;
        return false;
    }
    mode_t mode = newFileMode();
    struct stat st;
    // A rename needs write permission on the folder, not on the file it replaces, so without these
    // checks a read-only file would be overwritten. If stat fails, as for a new file, the mode
    // from newFileMode stays.
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = "cannot write " + path + ": " + reason(EISDIR);
            return false;
        }
        // A file without any write permission is read-only even to a user whom the system would
        // let write it (root).
        if (::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0) {
            error = "cannot write " + path + ": " + reason(EACCES) + " (the file is read-only)";
            return false;
        }
        mode = st.st_mode & 07777;
    }
    removeStaleTemporaries(target);
    std::string temp = target + "." + std::to_string(::getpid()) + ".XXXXXX.tmp";
    // The 4 is the length of ".tmp", which mkstemps must leave alone while it fills in the X's in
    // place. The temporary file lies in the target's folder so that the rename stays within one
    // file system.
    int fd = ::mkstemps(temp.data(), 4);
    if (fd < 0) {
        error = "cannot write " + path + ": " + reason(errno);
        return false;
    }
    auto give_up = [&](const std::string& why) {
        ::unlink(temp.c_str());
        error = "cannot write " + path + ": " + why;
        return false;
    };
    // mkstemps creates the file with mode 0600, so the wanted mode has to be set explicitly.
    if (::fchmod(fd, mode) != 0) {
        int e = errno;
        ::close(fd);
        return give_up(reason(e));
    }
    // Once fdopen succeeds the stream owns the descriptor and fclose closes it; before that, each
    // failure path has to close fd itself.
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        int e = errno;
        ::close(fd);
        return give_up(reason(e));
    }
    std::string why;
    // Cleared so that an old error is not reported for a callback that returns false without a
    // failing system call; such a case ends up as EIO.
    errno = 0;
    bool ok = write(file, why);
    int e = errno;
    if (ok && std::fflush(file) != 0)
        ok = false, e = errno;
    if (ok && std::ferror(file))
        ok = false;
    // The stream is closed even after a failure. A close error counts only when all went well
    // before, so that the first error is the one reported.
    if (std::fclose(file) != 0 && ok)
        ok = false, e = errno;
    if (!ok)
        return give_up(!why.empty() ? why : reason(e != 0 ? e : EIO));
    // The text for errno is made before give_up runs, since its unlink could change errno.
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return give_up(reason(errno));
    return true;
}

bool replaceFile(const std::string& path, std::initializer_list<std::string_view> pieces,
                 std::string& error) {
    return replaceFile(
        path,
        [&](std::FILE* file, std::string&) {
            // A short write returns false without a text, so the caller's message comes from
            // errno. Pieces are written by length, so zero bytes in them are kept.
            for (std::string_view piece : pieces)
                if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size())
                    return false;
            return true;
        },
        error);
}

// The caller owns the returned descriptor and has to close it. On failure errno is put back last,
// because building the message and closing can both change it.
int openForReading(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        error = path + ": " + reason(e);
        errno = e;
        return -1;
    }
    // Opening a folder with O_RDONLY succeeds, so a folder has to be recognized here, before a
    // read fails on it.
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int e = S_ISDIR(st.st_mode) ? EISDIR : errno;
        error = path + (e == EISDIR ? std::string(": is a folder, not a file") : ": " + reason(e));
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// Starts at the current position, so bytes the caller has already read are neither returned nor
// counted against the limit. The descriptor stays open, and after a failure out may hold part of
// the content.
bool readRest(int fd, std::string& out, std::size_t limit, const std::string& path,
              std::string& error) {
    out.clear();
    struct stat st;
    // For a regular file the size is known, so a file over the limit is refused before anything is
    // read. With 1000 bytes in all and the position at 200, 800 count.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        off_t at = ::lseek(fd, 0, SEEK_CUR);
        std::uint64_t left = st.st_size > at ? static_cast<std::uint64_t>(st.st_size - at) : 0;
        if (left > limit) {
            error =
                path + ": the file is too large to open (" + std::to_string(st.st_size) + " bytes)";
            return false;
        }
        out.reserve(static_cast<std::size_t>(left));
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = path + ": " + reason(errno);
            return false;
        }
        // Pipes and devices report no usable size, and a file can grow while it is read, so the
        // limit is checked again for each block before it is appended.
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            error = path + ": the file is too large to open";
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// Counts bytes, so a character of several bytes can become several question marks. The dots come
// on top of max: with the default of 40, a text of 41 bytes gives 43 characters.
std::string excerpt(std::string_view text, std::size_t max) {
    std::string out;
    for (char c : text.substr(0, max)) out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    if (text.size() > max)
        out += "...";
    return out;
}

}  // namespace qv::files
