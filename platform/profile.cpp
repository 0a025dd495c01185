#include "platform/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {
namespace {

// A profile larger than this is not ours (or is damaged): it reads as empty.
constexpr std::uintmax_t kMaxProfileFile = 64 * 1024;  // bytes

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb)) return false;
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

std::filesystem::path ConfigHome() {
    // XDG base directories must be absolute; anything else is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        if (const passwd* pw = getpwuid(getuid()); pw != nullptr) home = pw->pw_dir;
    }
    return std::filesystem::path(home != nullptr ? home : "/tmp") / ".config";
}

std::string ExecutableName() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && !exe.filename().empty()) return exe.filename().string();
    return "palmcrest";
}

bool ReadSmallFile(const std::filesystem::path& path, std::string* text) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > kMaxProfileFile) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

void Complain(const std::filesystem::path& path, const char* what) {
    std::fprintf(stderr, "%s: cannot store the profile in %s: %s\n", ExecutableName().c_str(), path.c_str(), what);
}

}  // namespace

std::filesystem::path ProfilePath() { return ConfigHome() / (ExecutableName() + ".ini"); }

std::string FindProfileValue(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view defaultValue) {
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
    std::string text;
    if (!ReadSmallFile(ProfilePath(), &text)) return std::string(defaultValue);
    // A file with NUL bytes is not text we wrote.
    if (text.find('\0') != std::string::npos) return std::string(defaultValue);
    return FindProfileValue(text, section, key, defaultValue);
}

BOOL WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
    const std::filesystem::path path = ProfilePath();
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
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        Complain(path, error.message().c_str());
        return 0;
    }
    std::string text;
    if (!ReadSmallFile(path, &text) || text.find('\0') != std::string::npos) text.clear();
    const std::string updated = SetProfileValue(text, section, key, value);

    std::string temp = path.string() + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        Complain(path, std::strerror(errno));
        return 0;
    }
    fchmod(fd, 0644);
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
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return 1;
    const int reason = errno != 0 ? errno : savedErrno;
    unlink(temp.c_str());
    Complain(path, std::strerror(reason));
    return 0;
}

}  // namespace platform
