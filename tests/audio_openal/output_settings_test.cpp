// Whether the user's own OpenAL Soft configuration says how the output is reached, in which
// case the library's output serves as configured instead of the program's own stream. Each
// configuration that names a driver is also given to OpenAL Soft itself, in a child process of
// its own: the library opens its wave output exactly when the program says the user chose it.

#include "audio/tonalink_openal/output_settings.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One configuration file a case writes before the check. The folder part of the path must be one
// that SetUp creates, because opening the stream makes the file but not its folders.
struct File {
    const char* where;  // under a home of its own; "xdg", "xdg2" are the listed XDG folders
    const char* text;
};

struct Case {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores. The test body also searches it for "Pulse" to decide whether to ask the
    // library.
    const char* name;
    const char* what;
    std::vector<File> files;
    // Expected answer of the program and, for cases without "Pulse" in the name, of the library
    // too. Such a case must therefore end up with the wave driver exactly when this is true.
    bool configured;
    const char* drivers = nullptr;     // ALSOFT_DRIVERS, or nothing
    const char* configHome = nullptr;  // XDG_CONFIG_HOME under the home, or nothing
};

// Where several files are given, the outcome rests on their reading order and on how a key is
// matched. In LaterFileKeepsTheFirstSpelling the XDG file sets "drivers" to alsa, then DRIVERS in
// ~/.config replaces that value under the first spelling, leaving wave and so true. DRIVERS on its
// own, as in KeyInCapitals, creates a different key and counts for nothing.
const Case kCases[] = {
    {"Nothing", "nothing configured", {}, false},
    {"DriversInTheEnvironment", "drivers in the environment", {}, true, "wave"},
    {"DriversBeforeAnySection", "drivers before any section", {{".alsoftrc", "drivers = wave\n"}}, true},
    {"DriversInGeneralQuoted",
     "drivers in [general], quoted",
     {{".config/alsoft.conf", "[general]\ndrivers = \"wave\"\n"}},
     true},
    {"GeneralCapitalised", "[General] read as the main section", {{".alsoftrc", "[General]\ndrivers = wave\n"}}, true},
    {"GeneralInCapitals",
     "[GENERAL] with a comment after it",
     {{".alsoftrc", "[GENERAL] # main\r\ndrivers = wave\r\n"}},
     true},
    {"KeyInCapitals", "a key spelt otherwise is not the drivers", {{".alsoftrc", "DRIVERS = wave\n"}}, false},
    {"DriversOfAnotherSection", "drivers of another section", {{".alsoftrc", "[alsa]\ndrivers = wave\n"}}, false},
    {"BadSectionLineKeepsTheSection",
     "a bad section line changes nothing",
     {{".alsoftrc", "[alsa]\n[general] x\ndrivers = wave\n"}},
     false},
    {"PulseSettingNamingItsSection",
     "a key naming the backend's section",
     {{"named.conf", "pulse/allow-moves = true\n"}},
     true},
    {"EmptyValuesAndComments",
     "empty values and comments",
     {{".alsoftrc", "[general]\ndrivers =\n# drivers = wave\n[pulse]\nfix-rate = # later\nallow-moves = \"\"\n"}},
     false},
    {"LaterFileEmptiesIt",
     "a later file empties the drivers",
     {{"xdg/alsoft.conf", "drivers = wave\n"}, {".alsoftrc", "Drivers =\n"}},
     false},
    {"LaterFileKeepsTheFirstSpelling",
     "a later file's other spelling sets the first",
     {{"xdg/alsoft.conf", "drivers = alsa\n"}, {".config/alsoft.conf", "[General]\nDRIVERS = wave\n"}},
     true},
    {"MoreImportantXdgFolderWins",
     "the first XDG folder is read last",
     {{"xdg2/alsoft.conf", "drivers = wave\n"}, {"xdg/alsoft.conf", "drivers = \"\"\n"}},
     false},
    {"LessImportantXdgFolderIsRead", "the second XDG folder is read", {{"xdg2/alsoft.conf", "drivers = wave\n"}}, true},
    {"ConfigHomeReplacesDotConfig",
     "XDG_CONFIG_HOME instead of ~/.config",
     {{".config/alsoft.conf", "drivers = wave\n"}},
     false,
     nullptr,
     "elsewhere"},
    {"ConfigHomeIsRead",
     "XDG_CONFIG_HOME's file",
     {{"elsewhere/alsoft.conf", "drivers = wave\n"}},
     true,
     nullptr,
     "elsewhere"},
    {"NamedFileLast",
     "ALSOFT_CONF is read last",
     {{".alsoftrc", "drivers = wave\n"}, {"named.conf", "[general]\ndrivers = $PC_NOT_SET\n"}},
     false},
    {"VariableInTheValue", "a variable in the value", {{".alsoftrc", "drivers = ${PC_DRIVER}\n"}}, true},
    {"PulseSetting",
     "a setting of the PulseAudio backend",
     {{"xdg/alsoft.conf", "[pulse]\nallow-moves = false\n"}},
     true},
    {"PulseSettingForOneDevice",
     "a device's setting of the PulseAudio backend",
     {{".alsoftrc", "pulse/Built-in/fix-rate = true\n"}},
     true},
    {"PulseSectionEncoded", "a section name written with %xx", {{".alsoftrc", "[pul%73e]\nspawn-server = no\n"}}, true},
    {"PulseSectionOtherwiseSpelt",
     "[Pulse] is not the backend's",
     {{".alsoftrc", "[Pulse]\nallow-moves = true\n"}},
     false},
    {"UnknownPulseKey", "a key the backend does not read", {{".alsoftrc", "[pulse]\nlatency = 20\n"}}, false},
};

// GoogleTest finds this by argument type when it describes a parameter; without it the case would
// be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// What OpenAL Soft itself opens with the environment as it is: true for its wave output.
bool LibraryOpensItsWaveOutput() {
    // OpenAL Soft reads its configuration once per process, so asking it here in the parent would
    // fix the first case's answer for all later ones.
    const pid_t child = fork();
    if (child == 0) {
        ALCdevice* device = alcOpenDevice(nullptr);
        // The device's own name; its plain specifier is the library's.
        const char* name = device != nullptr ? alcGetString(device, ALC_ALL_DEVICES_SPECIFIER) : nullptr;
        // Compared before the device is closed, since the name string belongs to the device.
        const bool wave = name != nullptr && std::strcmp(name, "Wave File Writer") == 0;
        if (device != nullptr) alcCloseDevice(device);
        // _exit skips the exit handlers and the flushing of output buffers copied from the parent,
        // which would otherwise print pending test output twice.
        _exit(wave ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed has no exit code and counts as not having opened the wave output.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

class OutputSettings : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders.
        // Cases within one process share the path, so it is emptied before each.
        m_home = std::filesystem::temp_directory_path() / ("pc-output-settings-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_home);
        for (const char* folder : {".config", "xdg", "xdg2", "elsewhere", "base"}) {
            std::filesystem::create_directories(m_home / folder);
        }
        setenv("HOME", m_home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        // A relative folder is passed over; the wave output's file comes from the last one.
        const std::string dirs = (m_home / "xdg").string() + ":relative:" + (m_home / "xdg2").string() + ":" +
                                 (m_home / "base").string() + "/";
        setenv("XDG_CONFIG_DIRS", dirs.c_str(), 1);
        // Set for every case, though few write the file; for the rest it names a file that does
        // not exist.
        setenv("ALSOFT_CONF", (m_home / "named.conf").c_str(), 1);
        // Gives ${PC_DRIVER} the value wave, while $PC_NOT_SET, unset below, expands to nothing
        // and so empties the drivers in NamedFileLast.
        setenv("PC_DRIVER", "wave", 1);
        unsetenv("PC_NOT_SET");
        // The wave output needs a file name before it can open. This file names neither a driver
        // nor a PulseAudio setting, so the case "Nothing" still expects false.
        std::ofstream(m_home / "base" / "alsoft.conf") << "[wave]\nfile = " << (m_home / "out.wav").string() << "\n";
        // No sound server is reached, nor started.
        std::ofstream(m_home / "client.conf") << "autospawn = no\n";
        setenv("PULSE_CLIENTCONFIG", (m_home / "client.conf").c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + (m_home / "none").string()).c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so what is left set would reach the tests
        // that run afterwards.
        for (const char* name : {"ALSOFT_DRIVERS", "ALSOFT_CONF", "XDG_CONFIG_DIRS", "XDG_CONFIG_HOME", "PC_DRIVER",
                                 "PULSE_CLIENTCONFIG", "PULSE_SERVER"}) {
            unsetenv(name);
        }
        std::filesystem::remove_all(m_home);
    }
    std::filesystem::path m_home;
};

TEST_P(OutputSettings, SaysWhetherTheUserChoseTheOutputAsTheLibraryReadsIt) {
    const Case& c = GetParam();
    if (c.drivers != nullptr) {
        setenv("ALSOFT_DRIVERS", c.drivers, 1);
    } else {
        unsetenv("ALSOFT_DRIVERS");
    }
    if (c.configHome != nullptr) setenv("XDG_CONFIG_HOME", (m_home / c.configHome).c_str(), 1);
    // Each stream is a temporary, closed at the end of its statement, so the text is on disk
    // before either reader looks for it.
    for (const File& file : c.files) std::ofstream(m_home / file.where, std::ios::app) << file.text;
    EXPECT_EQ(tonalink_openal::UserConfiguredLibraryOutput(), c.configured) << c.what;
    // The cases about the PulseAudio backend's settings name no driver.
    const std::string name = c.name;
    // Those cases may expect true without selecting the wave driver, so the library's choice of
    // output could not confirm them.
    if (name.find("Pulse") == std::string::npos) {
        EXPECT_EQ(LibraryOpensItsWaveOutput(), c.configured) << "OpenAL Soft itself, " << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputSettings, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Checks both sides: a level already set, 3, survives the call, and only an unset one becomes 0.
// The variable is cleared between the halves and at the end, so neither result leaks onward.
TEST(QuietLibraryLog, KeepsTheUsersLevel) {
    setenv("ALSOFT_LOGLEVEL", "3", 1);
    tonalink_openal::QuietLibraryLog();
    EXPECT_STREQ(std::getenv("ALSOFT_LOGLEVEL"), "3");
    unsetenv("ALSOFT_LOGLEVEL");
    tonalink_openal::QuietLibraryLog();
    EXPECT_STREQ(std::getenv("ALSOFT_LOGLEVEL"), "0");
    unsetenv("ALSOFT_LOGLEVEL");
}

}  // namespace
