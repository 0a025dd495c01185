// The profile reader and writer on arbitrary file contents and values. Reading never fails
// and never gives more than a stored value may hold; storing a value the writer accepts and
// reading it back gives that value, from the text and from the file on disk; a refused value
// leaves the file as it was.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/profile/profile_input.h"
#include "platform/profile.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A configuration folder of this process's own, so that no real profile is touched.
    static std::string folder = "/tmp/palmcrest-profile-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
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
    if (value.size() > platform::kMaxProfileValue || HasControl(value)) {
        Check(!written && ReadAll(path) == fileText);
    } else {
        Check(written);
        if (Storable(value)) Check(platform::GetProfileString("mcInit", "mcClsName", "None") == value);
    }
    return 0;
}
