#pragma once
// Folders that no other user can change: nobody else can put a file or a link of theirs in one,
// or swap one of its entries for theirs. The profile and the instance lock live only in such
// folders.

#include <filesystem>

namespace platform {

// True when folder (a link to one is followed) is a folder of this user's, or the superuser's,
// that no other user may write: not writable by all, and writable by its group only when that
// group has no member but this user (a umask of 002 with a group per user makes every folder so;
// with a group shared by several users, any of them could plant a link there).
[[nodiscard]] bool PrivateFolder(const std::filesystem::path& folder);

// Makes folder and any missing folder above it, each readable by this user alone (0700)
// whatever the umask. False, with errno set, when one cannot be made; an existing folder is
// left as it is.
[[nodiscard]] bool MakePrivateFolders(const std::filesystem::path& folder);

}  // namespace platform
