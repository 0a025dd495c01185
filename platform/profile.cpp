#include "platform/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/message_box.h"
#include "platform/private_folder.h"

namespace platform {
namespace {

// A profile larger than this is not one the program reads (or it is damaged): it reads as
// empty, and it is left as it is.
constexpr off_t kMaxProfileFile = 64 * 1024;  // bytes

// A UTF-8 byte-order mark, which some editors put at the start of a text file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A temporary file of a write that never finished (the process was killed in between) is
// removed by a later write once it is this old; a younger one may be another copy's, writing now.
constexpr std::time_t kStaleTemporary = 60;  // seconds

// The names are ASCII. The C library's tolower follows the locale, and in a Turkish one
// 'I' does not fold to 'i'.
char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool IsControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

// Splits into lines, keeping no terminator.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// "[name]" gives name; anything else gives nothing.
bool SectionHeader(std::string_view line, std::string_view* name) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    *name = Trim(line.substr(1, line.size() - 2));
    return true;
}

bool KeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    return !key->empty();
}

// Empty when the user has no home: then there is no profile at all. A shared folder such as
// /tmp is never used in its place, since another user could put a file of theirs there first.
std::filesystem::path ConfigHome() {
    // XDG base directories must be absolute; anything else is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/' ? pw->pw_dir : nullptr;
    }
    if (home == nullptr) return {};
    return std::filesystem::path(home) / ".config";
}

std::string ExecutableName() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && !exe.filename().empty()) return exe.filename().string();
    return "palmcrest";
}

void Complain(const std::filesystem::path& path, const char* what) {
    std::fprintf(stderr, "%s: cannot store the profile in %s: %s\n", Printable(ExecutableName()).c_str(),
                 Printable(path.string()).c_str(), what);
}

// Where the profile really is: the file itself, or the file a link at its name points to (a
// profile kept in a dotfiles repository stays a link, and its target is what is read and
// replaced). A link is followed only to a regular file of the user's own in a folder of theirs,
// the superuser's links too: replacing what a link leads to must never replace another user's
// file. Empty, with the reason in *why, when there is no such file of the user's in a folder of
// theirs. *exists tells whether the file is there already.
std::filesystem::path ProfileTarget(const std::filesystem::path& path, bool* exists, const char** why) {
    *exists = false;
    std::filesystem::path target = path;
    struct stat info {};
    const bool link = lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    if (link) {
        if (!PrivateFolder(path.parent_path())) {
            *why = "the folder can be changed by other users";
            return {};
        }
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            *why = "the profile is a link to nothing";
            return {};
        }
        target = resolved;
        std::free(resolved);
    }
    if (!PrivateFolder(target.parent_path())) {
        *why = "the folder can be changed by other users";
        return {};
    }
    if (lstat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            *why = "the profile is not a regular file";
            return {};
        }
        *exists = info.st_uid == getuid();
        if (link && !*exists) {
            *why = "the profile is a link to a file that is not the user's own";
            return {};
        }
    } else if (errno != ENOENT) {
        *why = std::strerror(errno);
        return {};
    }
    return target;
}

enum class ReadResult { kRead, kUnreadable, kTooLarge, kNotText };

// The whole file when it is a small regular text file of this user's.
ReadResult ReadProfileFile(const std::filesystem::path& path, std::string* text) {
    text->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return ReadResult::kUnreadable;
    struct stat info {};
    ReadResult result = ReadResult::kRead;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
        result = ReadResult::kUnreadable;
    } else if (info.st_size > kMaxProfileFile) {
        result = ReadResult::kTooLarge;
    }
    char buffer[4096];
    while (result == ReadResult::kRead) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = ReadResult::kUnreadable;
        if (n <= 0) break;
        text->append(buffer, static_cast<std::size_t>(n));
        if (text->size() > static_cast<std::size_t>(kMaxProfileFile)) result = ReadResult::kTooLarge;  // it grew
    }
    close(fd);
    // A file with NUL bytes is not text the program wrote.
    if (result == ReadResult::kRead && text->find('\0') != std::string::npos) result = ReadResult::kNotText;
    if (result != ReadResult::kRead) text->clear();
    return result;
}

// The temporary files that killed writes left beside the profile: name.ini.XXXXXX, the user's
// own, older than a write takes.
void RemoveStaleTemporaries(const std::filesystem::path& profile) {
    const std::string prefix = profile.filename().string() + ".";
    DIR* folder = opendir(profile.parent_path().c_str());
    if (folder == nullptr) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix) continue;
        struct stat info {};
        if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != getuid() || now - info.st_mtime < kStaleTemporary) continue;
        unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}

}  // namespace

std::filesystem::path ProfilePath() {
    const std::filesystem::path home = ConfigHome();
    if (home.empty()) {
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "%s: no home folder is known for this user; the profile is not kept\n",
                         Printable(ExecutableName()).c_str());
        }
        return {};
    }
    return home / (ExecutableName() + ".ini");
}

std::string FindProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view defaultValue) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    bool inSection = false;
    for (std::string_view line : Lines(text)) {
        std::string_view name;
        if (SectionHeader(line, &name)) {
            inSection = EqualNoCase(name, section);
            continue;
        }
        std::string_view k;
        std::string_view v;
        if (!inSection || !KeyLine(line, &k, &v) || !EqualNoCase(k, key)) continue;
        std::size_t length = 0;
        while (length < v.size() && length < kMaxProfileValue && !IsControl(v[length])) ++length;
        return std::string(v.substr(0, length));
    }
    return std::string(defaultValue);
}

std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value) {
    std::string out;
    // The mark stays where it was, and the line after it is read like any first line.
    if (text.starts_with(kByteOrderMark)) {
        out = kByteOrderMark;
        text.remove_prefix(kByteOrderMark.size());
    }
    bool inSection = false;
    bool sectionSeen = false;
    bool written = false;
    const std::string entry = std::string(key) + "=" + std::string(value) + "\n";
    for (std::string_view line : Lines(text)) {
        std::string_view name;
        if (SectionHeader(line, &name)) {
            if (inSection && !written) {
                out += entry;  // the key was missing: append it at the end of its section
                written = true;
            }
            inSection = EqualNoCase(name, section);
            sectionSeen = sectionSeen || inSection;
        } else if (inSection && !written) {
            std::string_view k;
            std::string_view v;
            if (KeyLine(line, &k, &v) && EqualNoCase(k, key)) {
                out += entry;
                written = true;
                continue;
            }
        } else if (inSection) {
            std::string_view k;
            std::string_view v;
            if (KeyLine(line, &k, &v) && EqualNoCase(k, key)) continue;  // a duplicate: drop it
        }
        out.append(line);
        out += '\n';
    }
    if (!written) {
        if (!sectionSeen) out += "[" + std::string(section) + "]\n";
        out += entry;
    }
    return out;
}

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue) {
    const std::filesystem::path path = ProfilePath();
    if (path.empty()) return std::string(defaultValue);
    bool exists = false;
    const char* why = nullptr;
    const std::filesystem::path target = ProfileTarget(path, &exists, &why);
    std::string text;
    if (!exists || ReadProfileFile(target, &text) != ReadResult::kRead) return std::string(defaultValue);
    return FindProfileValue(text, section, key, defaultValue);
}

BOOL WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
    const std::filesystem::path path = ProfilePath();
    if (path.empty()) return 0;  // said once by ProfilePath
    if (value.size() > kMaxProfileValue) {
        Complain(path, "the value is too long");
        return 0;
    }
    for (char c : value) {
        if (IsControl(c)) {
            Complain(path, "the value holds a control character");
            return 0;
        }
    }
    if (!MakePrivateFolders(path.parent_path())) {
        Complain(path, std::strerror(errno));
        return 0;
    }
    bool exists = false;
    const char* why = nullptr;
    const std::filesystem::path target = ProfileTarget(path, &exists, &why);
    if (target.empty()) {
        Complain(path, why);
        return 0;
    }
    // Only a file of the user's own is carried over, every line of it; the new one keeps its
    // permissions. One the program cannot read whole, or that the user made read-only, is left
    // as it is: what it holds is the user's.
    std::string text;
    mode_t mode = 0600;
    if (exists) {
        struct stat info {};
        if (stat(target.c_str(), &info) == 0) mode = info.st_mode & 0777;
        if ((mode & S_IWUSR) == 0) {
            Complain(path, "the profile is read-only; it is left as it is");
            return 0;
        }
        switch (ReadProfileFile(target, &text)) {
            case ReadResult::kRead: break;
            case ReadResult::kTooLarge:
                Complain(path, "the profile is larger than 64 KB; it is left as it is");
                return 0;
            case ReadResult::kNotText: Complain(path, "the profile holds a NUL byte; it is left as it is"); return 0;
            case ReadResult::kUnreadable: Complain(path, "the profile cannot be read; it is left as it is"); return 0;
        }
    }
    const std::string updated = SetProfileValue(text, section, key, value);
    RemoveStaleTemporaries(target);

    std::string temp = target.string() + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        Complain(path, std::strerror(errno));
        return 0;
    }
    fchmod(fd, mode);
    std::size_t done = 0;
    bool ok = true;
    while (done < updated.size()) {
        const ssize_t n = write(fd, updated.data() + done, updated.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const int savedErrno = errno;
    ok = ok && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && std::rename(temp.c_str(), target.c_str()) == 0) return 1;
    const int reason = errno != 0 ? errno : savedErrno;
    unlink(temp.c_str());
    Complain(path, std::strerror(reason));
    return 0;
}

}  // namespace platform
