#pragma once
// The program's command line, read before the toolkit starts: the options only print and end
// the program, so they work without a display, and no option at all starts the viewer.

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// What the command line asks for.
struct CommandLineRequest {
    enum Action { kRun, kHelp, kVersion, kBadUsage };
    Action action = kRun;
    std::string problem;  // kBadUsage only: one line saying what is wrong, without the program's name
};

// Reads the arguments after the program's name. Every argument is checked before anything is
// done, so a bad one anywhere wins; --help wins over --version.
[[nodiscard]] CommandLineRequest ParseCommandLine(std::span<const std::string_view> arguments);

// The program's name for its messages: the last part of argv[0], "palmcrest" when there is none,
// its control bytes shown as '?' as in the arguments the messages quote.
[[nodiscard]] std::string ProgramName(const char* argv0);

// Does what a request other than kRun asks and gives the exit status: 0 after the help or the
// version, 1 when that could not be written, 2 for bad usage (the problem and the usage on err).
// Gives nothing for kRun.
[[nodiscard]] std::optional<int> AnswerCommandLine(const CommandLineRequest& request, std::string_view program,
                                                   std::string_view version, std::FILE* out, std::FILE* err);

// Exit status for a command line the program does not accept.
constexpr int kBadUsageStatus = 2;
