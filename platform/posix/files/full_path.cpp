#include "platform/files/full_path.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace jd::platform {
namespace {

// The working directory, or an empty text when the system cannot give it.
std::string working_directory() {
  std::unique_ptr<char, decltype(&std::free)> directory(::getcwd(nullptr, 0), &std::free);
  return directory ? std::string(directory.get()) : std::string();
}

// An absolute path in its lexically normal form, as std::filesystem's lexically_normal
// gives it: one slash between names, no "." names, each ".." taking away the name before
// it (at the root there is none to take), and a final slash when the path ended with one,
// or with a "." or ".." that went. No link is followed: "a/.." goes whatever a is. The
// root alone keeps its slashes as written ("//" stays "//").
std::string normal_form(std::string_view path) {
  if (path.find_first_not_of('/') == std::string_view::npos) return std::string(path);
  std::vector<std::string_view> names;
  bool ends_with_slash = false;
  for (std::size_t at = 0; at < path.size();) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view name = path.substr(at, slash - at);
    at = slash + 1;
    if (name.empty()) continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (name != ".") {
      names.push_back(name);
    }
    ends_with_slash = name == "." || name == "..";
  }
  if (path.back() == '/') ends_with_slash = true;
  std::string normal = "/";
  for (std::string_view name : names) normal.append(name).push_back('/');
  if (!ends_with_slash && !names.empty()) normal.pop_back();
  return normal;
}

}  // namespace

std::string full_path(const std::string& name) {
  if (name.empty()) return name;
  std::string absolute = name;
  if (name.front() != '/') {
    std::string directory = working_directory();
    if (directory.empty()) return name;
    absolute = directory + "/" + name;
  }
  std::string path = normal_form(absolute);
  if (path.size() > kFullPathCapacity) return name;
  return path;
}

}  // namespace jd::platform
