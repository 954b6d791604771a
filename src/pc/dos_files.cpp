#include "pc/dos_files.h"

#include <algorithm>
#include <system_error>

namespace velquint {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  std::string_view name) {
  const std::filesystem::path exact = folder / name;
  if (IsFile(exact)) return exact;
  std::optional<std::filesystem::path> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (!SameIgnoringCase(path.filename().string(), name) || !IsFile(path)) continue;
    if (!found || path.filename() < found->filename()) found = path;
  }
  return found;
}

}  // namespace

std::optional<std::filesystem::path> FindDosFile(std::span<const std::filesystem::path> folders,
                                                 std::string_view name) {
  for (const std::filesystem::path& folder : folders) {
    if (auto found = FindInFolder(folder, name)) return found;
  }
  return std::nullopt;
}

std::string DescribeFolders(std::span<const std::filesystem::path> folders) {
  std::string text;
  for (const std::filesystem::path& folder : folders) {
    if (!text.empty()) text += ", then ";
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    std::filesystem::path shown = ec ? folder : absolute.lexically_normal();
    if (!shown.has_filename() && shown.has_relative_path()) shown = shown.parent_path();
    text += shown.string();
  }
  return text;
}

}  // namespace velquint
