#include "platform/private_folder.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

// Whether any user but this one belongs to the group: named in its member list, or having it
// as primary group. A group unknown to the system has only the primary-group members.
bool GroupHasOtherMember(gid_t gid) {
    const uid_t self = getuid();
    std::string selfName;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(self, &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) selfName = pw.pw_name;

    group gr{};
    group* groupFound = nullptr;
    if (getgrgid_r(gid, &gr, buffer.data(), buffer.size(), &groupFound) == ERANGE) return true;  // too many to list
    if (groupFound != nullptr && gr.gr_mem != nullptr) {
        for (char** member = gr.gr_mem; *member != nullptr; ++member) {
            if (selfName != *member) return true;
        }
    }
    bool other = false;
    setpwent();
    while (!other && getpwent_r(&pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        other = pw.pw_gid == gid && pw.pw_uid != self;
    }
    endpwent();
    return other;
}

}  // namespace

bool PrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (info.st_uid != getuid() && info.st_uid != 0) return false;
    if ((info.st_mode & S_IWOTH) != 0) return false;
    return (info.st_mode & S_IWGRP) == 0 || !GroupHasOtherMember(info.st_gid);
}

bool MakePrivateFolders(const std::filesystem::path& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) return false;
    const std::filesystem::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !MakePrivateFolders(parent)) return false;
    if (mkdir(folder.c_str(), 0700) != 0)
        return errno == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    // The umask may have taken bits away from 0700, never added any; give the owner back all three.
    return chmod(folder.c_str(), 0700) == 0;
}

}  // namespace platform
