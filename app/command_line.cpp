#include "app/command_line.h"

#include <array>

#include "platform/display_mode.h"
#include "platform/message_box.h"

namespace {

// One accepted option: its short and long spelling and what it asks for. When several are
// given, the first in the table wins.
struct Option {
    char shortName;
    std::string_view longName;
    CommandLineRequest::Action action;
};

constexpr std::array kOptions{
    Option{'h', "help", CommandLineRequest::kHelp},
    Option{'V', "version", CommandLineRequest::kVersion},
};

// Text from the command line as it may be shown: control bytes (a terminal's escape sequences
// among them) are shown as '?'.
std::string Printable(std::string_view text) { return platform::Printable(text); }

std::string Quoted(std::string_view argument) { return "'" + Printable(argument) + "'"; }

CommandLineRequest Bad(std::string problem) { return {CommandLineRequest::kBadUsage, std::move(problem)}; }

}  // namespace

CommandLineRequest ParseCommandLine(std::span<const std::string_view> arguments) {
    std::array<std::string, kOptions.size()> given{};  // each option's first spelling, if any
    // Takes option i; a second time is an error, whichever spelling was used.
    auto take = [&](std::size_t i, std::string_view spelling) -> std::optional<CommandLineRequest> {
        if (given[i].empty()) {
            given[i] = spelling;
            return std::nullopt;
        }
        return Bad("option " + Quoted(spelling) + " is given twice" +
                   (given[i] != spelling ? " (first as " + Quoted(given[i]) + ")" : std::string()));
    };

    bool optionsEnded = false;
    for (const std::string_view argument : arguments) {
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            return Bad("unexpected argument " + Quoted(argument) + "; the program takes no file or other argument");
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument.starts_with("--")) {
            const std::string_view body = argument.substr(2);
            const std::size_t equals = body.find('=');
            const std::string_view name = body.substr(0, equals);
            std::size_t i = 0;
            while (i < kOptions.size() && kOptions[i].longName != name) ++i;
            if (i == kOptions.size()) {
                const std::string_view option = argument.substr(0, 2 + name.size());
                // The display-mode watch's argument, typed by hand, is misuse like any other.
                if (option == platform::kDisplayModeWatchArgument) {
                    return Bad("option " + Quoted(option) + " is for the program's own use only");
                }
                return Bad("unknown option " + Quoted(option));
            }
            if (equals != std::string_view::npos) {
                return Bad("option " + Quoted(argument.substr(0, 2 + name.size())) + " takes no argument");
            }
            if (auto problem = take(i, argument)) return *problem;
            continue;
        }
        // A cluster of short options, as in -hV.
        for (const char letter : argument.substr(1)) {
            std::size_t i = 0;
            while (i < kOptions.size() && kOptions[i].shortName != letter) ++i;
            const std::string spelling = {'-', letter};
            if (i == kOptions.size()) {
                // "-help" should not be answered with "-e" alone.
                return Bad("unknown option " + Quoted(spelling) +
                           (argument.size() > 2 ? " in " + Quoted(argument) : std::string()));
            }
            if (auto problem = take(i, spelling)) return *problem;
        }
    }
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        if (!given[i].empty()) return {kOptions[i].action, {}};
    }
    return {};
}

std::string ProgramName(const char* argv0) {
    std::string_view name = argv0 != nullptr ? argv0 : "";
    // Only the part after the last slash stays, so "bin/viewer" becomes "viewer"; a name ending in
    // a slash becomes empty and takes the fallback.
    if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name.empty() ? std::string("palmcrest") : Printable(name);
}

std::optional<int> AnswerCommandLine(const CommandLineRequest& request, std::string_view program,
                                     std::string_view version, std::FILE* out, std::FILE* err) {
    const std::string name(program);
    const char* usage = "Usage: %s [-h | --help | -V | --version]\n";
    switch (request.action) {
        case CommandLineRequest::kRun: return std::nullopt;
        case CommandLineRequest::kBadUsage:
            std::fprintf(err, "%s: %s\n", name.c_str(), request.problem.c_str());
            std::fprintf(err, usage, name.c_str());
            return kBadUsageStatus;
        case CommandLineRequest::kHelp:
            std::fprintf(out, usage, name.c_str());
            std::fprintf(
                out,
                "Fly over a small tropical island in real time: sky, sea, palms, crates, a raft and seagulls,\n"
                "with sound and music.\n"
                "\n"
                "  -h, --help     show this help and exit\n"
                "  -V, --version  show the version and exit\n"
                "\n"
                "With no option the viewer opens its window on the X display that DISPLAY names.\n"
                "Arrow keys fly and turn; hold the left mouse button to look around; Esc quits;\n"
                "F1 hides the menu bar; Alt+Enter switches full screen.\n"
                "More in the manual page: man 6 %s\n",
                name.c_str());
            break;
        case CommandLineRequest::kVersion:
            std::fprintf(out, "%s %.*s\n", name.c_str(), static_cast<int>(version.size()), version.data());
            break;
    }
    // Standard output may be a full disk or a closed pipe: say so rather than end as if it worked.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "%s: cannot write to standard output\n", name.c_str());
        return 1;
    }
    return 0;
}
