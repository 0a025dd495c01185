// Whether the user's own OpenAL Soft configuration says how the output is reached, in which
// case the library's output serves as configured instead of the program's own stream.

#include "audio/tonalink_openal/output_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

struct Case {
    const char* name;
    const char* what;
    const char* drivers;  // ALSOFT_DRIVERS, or nothing
    const char* file;     // where the configuration is, under a home of its own
    const char* text;
    bool configured;
};

const Case kCases[] = {
    {"Nothing", "nothing configured", nullptr, ".alsoftrc", "", false},
    {"DriversInTheEnvironment", "drivers in the environment", "pulse", ".alsoftrc", "", true},
    {"DriversBeforeAnySection", "drivers before any section", nullptr, ".alsoftrc", "drivers = alsa\n", true},
    {"DriversInGeneralQuoted", "drivers in [general], quoted", nullptr, ".config/alsoft.conf",
     "[general]\ndrivers = \"wave\"\n", true},
    {"PulseSetting", "a setting of the PulseAudio backend", nullptr, "xdg/alsoft.conf",
     "[pulse]\nallow-moves = false\n", true},
    {"SectionNamedKey", "a section-named key", nullptr, "named.conf", "pulse/allow-moves = true\n", true},
    {"EmptyValuesAndComments", "empty values and comments", nullptr, ".alsoftrc",
     "[general]\ndrivers =\n# drivers = alsa\n[pulse]\nfix-rate = # later\n", false},
    {"DriversOfAnotherSection", "drivers of another section", nullptr, ".alsoftrc",
     "[alsa]\ndrivers = alsa\nperiod_size = 512\n", false},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class OutputSettings : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        m_home = std::filesystem::temp_directory_path() / ("pc-output-settings-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_home);
        std::filesystem::create_directories(m_home / ".config");
        std::filesystem::create_directories(m_home / "xdg");
        setenv("HOME", m_home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        setenv("XDG_CONFIG_DIRS", (m_home / "xdg").c_str(), 1);
        setenv("ALSOFT_CONF", (m_home / "named.conf").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("ALSOFT_DRIVERS");
        unsetenv("ALSOFT_CONF");
        std::filesystem::remove_all(m_home);
    }
    std::filesystem::path m_home;
};

TEST_P(OutputSettings, SaysWhetherTheUserChoseTheOutput) {
    const Case& c = GetParam();
    if (c.drivers != nullptr) {
        setenv("ALSOFT_DRIVERS", c.drivers, 1);
    } else {
        unsetenv("ALSOFT_DRIVERS");
    }
    std::ofstream(m_home / c.file) << c.text;
    EXPECT_EQ(tonalink_openal::UserConfiguredLibraryOutput(), c.configured) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputSettings, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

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
