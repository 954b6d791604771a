// The files the program opens by name, found as DOS found them: whatever the case of the name on
// disk. A front end may add folders after the current one to look in.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velquint {

// The first entry named `name` in any case, looking in `folders` in order; within a folder the
// exact spelling wins, then the first of the others in name order. Whatever it is (a folder, a
// FIFO, a dangling link), the first name found ends the search, as it did for DOS: a song that
// cannot be read is reported, not passed over for another.
std::optional<std::filesystem::path> FindDosFile(std::span<const std::filesystem::path> folders,
                                                 std::string_view name);

// Why the file at `path` cannot be read as a song ("is a folder", "cannot be read: Permission
// denied"), or "" when it can. It opens nothing that could block (a FIFO, a device).
std::string WhyNotReadable(const std::filesystem::path& path);

// The folders as a person reads them ("/home/me/demo, then /usr/bin"), each made absolute.
std::string DescribeFolders(std::span<const std::filesystem::path> folders);

}  // namespace velquint
