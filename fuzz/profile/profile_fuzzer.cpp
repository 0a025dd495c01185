// The profile reader and writer on arbitrary file contents and values. Reading never fails
// and never gives more than a stored value may hold; storing a value the writer accepts and
// reading it back gives that value, from the text and from the file on disk, and keeps every
// other line; a refused value, or a file the writer cannot read whole, leaves the file as it
// was. The run leaves no file behind.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/profile/profile_input.h"
#include "platform/profile.h"

namespace {

constexpr std::size_t kMaxProfileFile = 64 * 1024;  // bytes: the largest profile the writer reads

void Check(bool promise) {
    if (!promise) std::abort();
}

bool HasControl(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return true;
    }
    return false;
}

// What the writer stores unchanged: printable, short enough, no blanks at either end.
bool Storable(std::string_view value) {
    if (value.size() > platform::kMaxProfileValue || HasControl(value)) return false;
    return value.empty() || (value.front() != ' ' && value.back() != ' ');
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Removes the folder once this process has ended, however it ends: libFuzzer leaves by _Exit
// after a finding or a timeout, where no exit handler runs. A child of its own waits for the
// end of a pipe that only this process holds open (not across exec, as libFuzzer's -fork mode
// runs copies of itself), and takes no signal meant for the terminal's process group.
void RemoveWhenDone(const std::string& folder) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        close(ends[1]);
        char byte = 0;
        while (read(ends[0], &byte, 1) < 0 && errno == EINTR) {
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        _exit(0);
    }
    close(ends[0]);
    if (child < 0) close(ends[1]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A configuration folder of this process's own, so that no real profile is touched, and
    // nothing of it left once the run is over.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/palmcrest-profile-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    static const std::string folder = pattern;
    RemoveWhenDone(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [value, fileText] = fuzz_input::SplitProfileInput({data, size});

    const std::string found = platform::FindProfileValue(fileText, "mcInit", "mcClsName", "None");
    Check(found.size() <= platform::kMaxProfileValue && !HasControl(found));

    const bool textReadable = fileText.find('\0') == std::string_view::npos;
    if (Storable(value) && textReadable) {
        const std::string updated = platform::SetProfileValue(fileText, "mcInit", "mcClsName", value);
        Check(platform::FindProfileValue(updated, "mcInit", "mcClsName", "None") == value);
    }

    // The same through the file: the stored value comes back, a refused one changes nothing.
    const std::filesystem::path path = platform::ProfilePath();
    WriteAll(path, fileText);
    const std::string before = platform::GetProfileString("mcInit", "mcClsName", "None");
    Check(before.size() <= platform::kMaxProfileValue && !HasControl(before));
    const bool written = platform::WriteProfileString("mcInit", "mcClsName", value) != 0;
    // A file the writer cannot read whole is left as it is, like a refused value.
    const bool keptAsItIs = !textReadable || fileText.size() > kMaxProfileFile;
    if (value.size() > platform::kMaxProfileValue || HasControl(value) || keptAsItIs) {
        Check(!written && ReadAll(path) == fileText);
    } else {
        // Every line but the stored value's comes back as it was.
        Check(written && ReadAll(path) == platform::SetProfileValue(fileText, "mcInit", "mcClsName", value));
        if (Storable(value)) Check(platform::GetProfileString("mcInit", "mcClsName", "None") == value);
    }
    return 0;
}
