#include "audio/tonalink_openal/output_settings.h"

#include <strings.h>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace tonalink_openal {
namespace {

// The library's settings, read its way: the files in its order, a later file's value for a key
// replacing an earlier one's. Keys are "section/name", or "name" in the main section.
class LibrarySettings {
public:
    void Read(const std::string& file);
    // The value the library would see for a key: nothing for a key it does not find (an entry
    // whose spelling differs is not found) or whose value is empty.
    [[nodiscard]] std::string Value(const std::string& key) const;
    // Every key the library would find, with a value.
    [[nodiscard]] std::vector<std::string> KeysWithValues() const;

private:
    void Set(const std::string& key, const std::string& value);
    // One entry per key, whatever its case; the first spelling stays the key's.
    std::vector<std::pair<std::string, std::string>> m_entries;
};

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string Stripped(const std::string& text) {
    std::string::size_type first = 0;
    while (first < text.size() && IsSpace(text[first])) ++first;
    std::string::size_type last = text.size();
    while (last > first && IsSpace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::string RightStripped(std::string text) {
    while (!text.empty() && IsSpace(text.back())) text.pop_back();
    return text;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A section's name as the library keeps it: "%xx" is the byte of those two hex digits.
std::string SectionName(const std::string& written) {
    std::string name;
    for (std::string::size_type i = 0; i < written.size(); ++i) {
        if (written[i] == '%' && i + 2 < written.size() && HexDigit(written[i + 1]) >= 0 &&
            HexDigit(written[i + 2]) >= 0) {
            name += static_cast<char>(HexDigit(written[i + 1]) * 16 + HexDigit(written[i + 2]));
            i += 2;
        } else if (written[i] == '%' && i + 1 < written.size() && written[i + 1] == '%') {
            name += '%';
            ++i;
        } else {
            name += written[i];
        }
    }
    return name;
}

// A value with its variables put in: "$NAME" and "${NAME}" become the variable's value, or
// nothing when it is not set; "$$" is a "$".
std::string Expanded(const std::string& value) {
    std::string out;
    for (std::string::size_type i = 0; i < value.size();) {
        if (value[i] != '$') {
            out += value[i++];
            continue;
        }
        ++i;
        if (i < value.size() && value[i] == '$') {
            out += '$';
            ++i;
            continue;
        }
        const bool braces = i < value.size() && value[i] == '{';
        if (braces) ++i;
        std::string name;
        while (i < value.size() && (std::isalnum(static_cast<unsigned char>(value[i])) != 0 || value[i] == '_')) {
            name += value[i++];
        }
        if (braces) {
            if (i >= value.size() || value[i] != '}') continue;
            ++i;
        }
        out += Environment(name.c_str());
    }
    return out;
}

// The value of an option line, after its "=": quoted in " or ' up to the closing quote,
// otherwise the rest of the line as it stands.
std::string OptionValue(const std::string& afterEquals) {
    std::string::size_type start = 0;
    while (start < afterEquals.size() && IsSpace(afterEquals[start])) ++start;
    const std::string rest = afterEquals.substr(start);
    if (rest.size() >= 2 && (rest.front() == '"' || rest.front() == '\'') && rest[1] != rest.front()) {
        return rest.substr(1, rest.find(rest.front(), 1) - 1);
    }
    // An empty pair of quotes alone is an empty value; followed by more, the line is the value.
    if (rest == "\"\"" || rest == "''") return {};
    return rest;
}

void LibrarySettings::Set(const std::string& key, const std::string& value) {
    for (auto& [known, old] : m_entries) {
        if (strcasecmp(known.c_str(), key.c_str()) == 0) {
            old = value;
            return;
        }
    }
    m_entries.emplace_back(key, value);
}

void LibrarySettings::Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string section;  // empty: the main section, where every file begins
    std::string::size_type at = 0;
    while (at < text.size()) {
        const auto end = text.find_first_of("\r\n", at);
        const std::string line = Stripped(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.empty()) continue;
        if (line.front() == '[') {
            // "[name]", perhaps followed by a comment; a line that is not is passed over.
            const auto close = line.find(']');
            if (close == std::string::npos || close == 1) continue;
            const std::string after = Stripped(line.substr(close + 1));
            if (!after.empty() && after.front() != '#') continue;
            const std::string name = line.substr(1, close - 1);
            // Only the main section's name is read whatever its case.
            section = strcasecmp(name.c_str(), "general") == 0 ? std::string() : SectionName(name);
            continue;
        }
        const std::string option = line.substr(0, line.find('#'));
        const auto equals = option.find('=');
        if (option.empty() || equals == std::string::npos || equals == 0) continue;
        const std::string name = RightStripped(option.substr(0, equals));
        const std::string key = section.empty() ? name : section + "/" + name;
        Set(key, Expanded(OptionValue(option.substr(equals + 1))));
    }
}

std::string LibrarySettings::Value(const std::string& key) const {
    for (const auto& [known, value] : m_entries) {
        if (known == key) return value;
    }
    return {};
}

std::vector<std::string> LibrarySettings::KeysWithValues() const {
    std::vector<std::string> keys;
    for (const auto& [known, value] : m_entries) {
        if (!value.empty()) keys.push_back(known);
    }
    return keys;
}

// The library's configuration files, in the order it reads them.
std::vector<std::string> ConfigurationFiles() {
    std::vector<std::string> files{"/etc/openal/alsoft.conf"};
    std::string dirs = Environment("XDG_CONFIG_DIRS");
    if (dirs.empty()) dirs = "/etc/xdg";
    std::vector<std::string> listed;
    for (std::string::size_type start = 0; start <= dirs.size();) {
        const auto end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        // Only absolute folders count.
        if (!dir.empty() && dir.front() == '/') listed.push_back(dir + (dir.back() == '/' ? "" : "/") + "alsoft.conf");
        start = end + 1;
    }
    // The most important folder comes first in the list and is read last.
    files.insert(files.end(), listed.rbegin(), listed.rend());
    const std::string home = Environment("HOME");
    if (!home.empty()) files.push_back(home + (home.back() == '/' ? "" : "/") + ".alsoftrc");
    const std::string configHome = Environment("XDG_CONFIG_HOME");
    if (!configHome.empty()) {
        files.push_back(configHome + (configHome.back() == '/' ? "" : "/") + "alsoft.conf");
    } else if (!home.empty()) {
        files.push_back(home + (home.back() == '/' ? "" : "/") + ".config/alsoft.conf");
    }
    // Beside the program itself.
    std::error_code failed;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed && program.has_parent_path()) files.push_back((program.parent_path() / "alsoft.conf").string());
    const std::string named = Environment("ALSOFT_CONF");
    if (!named.empty()) files.push_back(named);
    return files;
}

// A setting that the library's PulseAudio backend reads: "pulse/allow-moves",
// "pulse/spawn-server", "pulse/fix-rate", or "pulse/DEVICE/fix-rate" for one device.
bool IsPulseSetting(const std::string& key) {
    const std::string prefix = "pulse/";
    if (key.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string name = key.substr(prefix.size());
    if (name == "allow-moves" || name == "spawn-server" || name == "fix-rate") return true;
    const std::string perDevice = "/fix-rate";
    return name.size() > perDevice.size() &&
           name.compare(name.size() - perDevice.size(), perDevice.size(), perDevice) == 0;
}

}  // namespace

bool UserConfiguredLibraryOutput() {
    if (!Environment("ALSOFT_DRIVERS").empty()) return true;
    LibrarySettings settings;
    for (const std::string& file : ConfigurationFiles()) settings.Read(file);
    if (!settings.Value("drivers").empty()) return true;
    for (const std::string& key : settings.KeysWithValues()) {
        if (IsPulseSetting(key)) return true;
    }
    return false;
}

void QuietLibraryLog() {
    // Kept when the user set one; read by the library once, at its first call.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

}  // namespace tonalink_openal
