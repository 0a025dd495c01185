/*
 * Checks the way from the program's arguments to a request, and from a request to output and an
 * exit status. A table of cases drives ParseCommandLine and compares both action and problem text.
 * The tests of AnswerCommandLine build their requests by hand, so they don't depend on the parser,
 * and read back what it wrote to two temporary streams. ProgramName is tested separately.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Action = CommandLineRequest::Action;

// One row of the table. The arguments are views, so they must refer to text that outlives the
// registration of the tests, as string literals do.
struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    std::string problem;  // the whole line for kBadUsage

    // GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case.
    // The quotes make an empty argument visible.
    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << "arguments";
        for (const std::string_view a : c.arguments) *os << " '" << a << "'";
    }
};

class ParseCommandLineTest : public testing::TestWithParam<Case> {};

// The problem is compared for good requests too, so the parser must leave it empty there.
TEST_P(ParseCommandLineTest, Gives) {
    const Case& c = GetParam();
    const CommandLineRequest request = ParseCommandLine(c.arguments);
    EXPECT_EQ(request.action, c.action);
    EXPECT_EQ(request.problem, c.problem);
}

const std::string kNoArgument = "; the program takes no file or other argument";
const std::string kWatchOwnUse = "option '--display-mode-watch' is for the program's own use only";

// An empty list means no arguments, while a list holding "" is one empty argument and is refused.
// Short options are read letter by letter: in "-help" the h is accepted and the e is reported
// together with its cluster, whereas "-x" needs no such addition. In "--version", "-hV" the V
// repeats an option first met in its long form, so the message names both spellings. The first
// "--" ends the options, which makes a second one an ordinary argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    testing::Values(
        Case{{}, CommandLineRequest::kRun, ""}, Case{{"--"}, CommandLineRequest::kRun, ""},
        Case{{"--help"}, CommandLineRequest::kHelp, ""}, Case{{"-h"}, CommandLineRequest::kHelp, ""},
        Case{{"--version"}, CommandLineRequest::kVersion, ""}, Case{{"-V"}, CommandLineRequest::kVersion, ""},
        Case{{"--version", "--"}, CommandLineRequest::kVersion, ""},
        // Help wins over version, whatever the order and however they are written.
        Case{{"--version", "--help"}, CommandLineRequest::kHelp, ""}, Case{{"-Vh"}, CommandLineRequest::kHelp, ""},
        // Unknown options; no abbreviations, no other case.
        Case{{"--bogus"}, CommandLineRequest::kBadUsage, "unknown option '--bogus'"},
        // The program gives this one to itself, with a socket; typed by hand it is misuse.
        Case{{"--display-mode-watch"}, CommandLineRequest::kBadUsage, kWatchOwnUse},
        Case{{"--display-mode-watch=1"}, CommandLineRequest::kBadUsage, kWatchOwnUse},
        Case{{"--help", "--display-mode-watch"}, CommandLineRequest::kBadUsage, kWatchOwnUse},
        Case{{"--bogus=1"}, CommandLineRequest::kBadUsage, "unknown option '--bogus'"},
        Case{{"--he"}, CommandLineRequest::kBadUsage, "unknown option '--he'"},
        Case{{"--HELP"}, CommandLineRequest::kBadUsage, "unknown option '--HELP'"},
        Case{{"-x"}, CommandLineRequest::kBadUsage, "unknown option '-x'"},
        Case{{"-help"}, CommandLineRequest::kBadUsage, "unknown option '-e' in '-help'"},
        Case{{"---help"}, CommandLineRequest::kBadUsage, "unknown option '---help'"},
        // Control bytes are not written back to the terminal.
        Case{{"--a\x1b[2J"}, CommandLineRequest::kBadUsage, "unknown option '--a?[2J'"},
        // No option takes an argument.
        Case{{"--help=x"}, CommandLineRequest::kBadUsage, "option '--help' takes no argument"},
        Case{{"--version="}, CommandLineRequest::kBadUsage, "option '--version' takes no argument"},
        // An option given twice, in either spelling.
        Case{{"--help", "--help"}, CommandLineRequest::kBadUsage, "option '--help' is given twice"},
        Case{{"-h", "--help"}, CommandLineRequest::kBadUsage, "option '--help' is given twice (first as '-h')"},
        Case{{"-VV"}, CommandLineRequest::kBadUsage, "option '-V' is given twice"},
        Case{{"--version", "-hV"}, CommandLineRequest::kBadUsage, "option '-V' is given twice (first as '--version')"},
        // Arguments that are no option, also after "--".
        Case{{"island.ini"}, CommandLineRequest::kBadUsage, "unexpected argument 'island.ini'" + kNoArgument},
        Case{{"-"}, CommandLineRequest::kBadUsage, "unexpected argument '-'" + kNoArgument},
        Case{{""}, CommandLineRequest::kBadUsage, "unexpected argument ''" + kNoArgument},
        Case{{"--", "--help"}, CommandLineRequest::kBadUsage, "unexpected argument '--help'" + kNoArgument},
        Case{{"--", "--"}, CommandLineRequest::kBadUsage, "unexpected argument '--'" + kNoArgument},
        // Everything is checked first: a bad argument after a good option still wins.
        Case{{"--help", "--bogus"}, CommandLineRequest::kBadUsage, "unknown option '--bogus'"},
        Case{{"--version", "x"}, CommandLineRequest::kBadUsage, "unexpected argument 'x'" + kNoArgument}));

TEST(ProgramNameTest, IsTheLastPartOfTheProgramsPath) {
    EXPECT_EQ(ProgramName("/usr/bin/palmcrest"), "palmcrest");
    EXPECT_EQ(ProgramName("./build/palmcrest-dev"), "palmcrest-dev");
    EXPECT_EQ(ProgramName("palmcrest"), "palmcrest");
    EXPECT_EQ(ProgramName("odd/"), "palmcrest");
    EXPECT_EQ(ProgramName(""), "palmcrest");
    EXPECT_EQ(ProgramName(nullptr), "palmcrest");
    // The part after the last slash holds ESC, BEL, a newline and DEL; each becomes one '?', and
    // the printable text between them stays.
    EXPECT_EQ(ProgramName("/tmp/\x1b]2;owned\x07palm\ncrest\x7f"), "?]2;owned?palm?crest?") << "control bytes";
}

// A stream whose text can be read back.
class Captured {
public:
    Captured() : m_file(std::tmpfile()) {}
    ~Captured() { std::fclose(m_file); }
    // A copy would close the same stream a second time.
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;
    std::FILE* file() const { return m_file; }
    std::string text() const {
        // A stream that was just written must be flushed or repositioned before it is read, and
        // the reading has to start at the beginning.
        std::fflush(m_file);
        std::rewind(m_file);
        std::string text;
        // The int keeps EOF distinct from a byte of value 0xFF.
        for (int c; (c = std::fgetc(m_file)) != EOF;) text += static_cast<char>(c);
        return text;
    }

private:
    std::FILE* m_file;
};

const std::string kUsage = "Usage: palmcrest [-h | --help | -V | --version]\n";

TEST(AnswerCommandLineTest, RunWritesNothingAndGivesNoStatus) {
    Captured out, err;
    // The default request must act as kRun. An empty optional differs from status 0, which help
    // and version give.
    EXPECT_EQ(AnswerCommandLine({}, "palmcrest", "1.5", out.file(), err.file()), std::nullopt);
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err.text(), "");
}

TEST(AnswerCommandLineTest, VersionIsOneLineOnStandardOutput) {
    Captured out, err;
    EXPECT_EQ(AnswerCommandLine({CommandLineRequest::kVersion, {}}, "palmcrest", "1.5", out.file(), err.file()), 0);
    EXPECT_EQ(out.text(), "palmcrest 1.5\n");
    EXPECT_EQ(err.text(), "");
}

TEST(AnswerCommandLineTest, HelpStartsWithTheUsageAndNamesBothOptions) {
    Captured out, err;
    EXPECT_EQ(AnswerCommandLine({CommandLineRequest::kHelp, {}}, "palmcrest", "1.5", out.file(), err.file()), 0);
    const std::string help = out.text();
    // Only the beginning is compared, so the text after the usage line may change freely.
    EXPECT_EQ(help.substr(0, kUsage.size()), kUsage);
    EXPECT_NE(help.find("-h, --help"), std::string::npos);
    EXPECT_NE(help.find("-V, --version"), std::string::npos);
    EXPECT_EQ(err.text(), "");
}

TEST(AnswerCommandLineTest, BadUsageIsTheProblemAndTheUsageOnStandardErrorWithStatus2) {
    Captured out, err;
    const CommandLineRequest request{CommandLineRequest::kBadUsage, "unknown option '--x'"};
    EXPECT_EQ(AnswerCommandLine(request, "palmcrest", "1.5", out.file(), err.file()), 2);
    EXPECT_EQ(out.text(), "");
    // The request's problem carries neither program name nor line end; both are added when it is
    // answered.
    EXPECT_EQ(err.text(), "palmcrest: unknown option '--x'\n" + kUsage);
}

// Writes to /dev/full fail for lack of space. A line this short stays in the stream's buffer at
// first, so the error shows only when it is flushed: status 1 requires AnswerCommandLine to flush
// and check before it returns.
TEST(AnswerCommandLineTest, AFullOutputIsAFailure) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    Captured err;
    EXPECT_EQ(AnswerCommandLine({CommandLineRequest::kVersion, {}}, "palmcrest", "1.5", full, err.file()), 1);
    std::fclose(full);
    EXPECT_EQ(err.text(), "palmcrest: cannot write to standard output\n");
}

}  // namespace
