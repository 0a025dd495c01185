#include "audio/tonalink_openal/output_settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tonalink_openal {
namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The library's configuration files, in the order it reads them.
std::vector<std::string> ConfigurationFiles() {
    std::vector<std::string> files{"/etc/openal/alsoft.conf"};
    std::string dirs = Environment("XDG_CONFIG_DIRS");
    if (dirs.empty()) dirs = "/etc/xdg";
    std::vector<std::string> listed;
    for (std::string::size_type start = 0; start <= dirs.size();) {
        const auto end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) listed.push_back(dirs.substr(start, end - start) + "/alsoft.conf");
        start = end + 1;
    }
    // The most important folder comes first in the list and is read last.
    files.insert(files.end(), listed.rbegin(), listed.rend());
    const std::string home = Environment("HOME");
    if (!home.empty()) files.push_back(home + "/.alsoftrc");
    std::string configHome = Environment("XDG_CONFIG_HOME");
    if (configHome.empty() && !home.empty()) configHome = home + "/.config";
    if (!configHome.empty()) files.push_back(configHome + "/alsoft.conf");
    const std::string named = Environment("ALSOFT_CONF");
    if (!named.empty()) files.push_back(named);
    return files;
}

// A driver list, or a setting of the PulseAudio backend, with a value.
bool ChoosesOutput(const std::string& file) {
    std::ifstream in(file);
    std::string section = "general";
    for (std::string line; std::getline(in, line);) {
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            section = Trimmed(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = Trimmed(line.substr(0, equals));
        std::string value = Trimmed(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.empty()) continue;
        // A key may also name its section: "pulse/allow-moves".
        const auto slash = key.find('/');
        const std::string where = slash == std::string::npos ? section : key.substr(0, slash);
        const std::string name = slash == std::string::npos ? key : key.substr(slash + 1);
        if ((where == "general" && name == "drivers") || where == "pulse") return true;
    }
    return false;
}

}  // namespace

bool UserConfiguredLibraryOutput() {
    if (!Environment("ALSOFT_DRIVERS").empty()) return true;
    for (const std::string& file : ConfigurationFiles()) {
        if (ChoosesOutput(file)) return true;
    }
    return false;
}

void QuietLibraryLog() {
    // Kept when the user set one; read by the library once, at its first call.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
}

}  // namespace tonalink_openal
