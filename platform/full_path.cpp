/*
 * Makes a name absolute against the working directory and tidies it lexically, following no links;
 * a failure or an overlong result gives the name back unchanged.
 */
#include "platform/full_path.h"

#include <filesystem>
#include <system_error>

namespace jd::platform {

std::string full_path(const std::string& name) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(name, ec);
  if (ec) return name;
  std::string path = absolute.lexically_normal().string();
  if (path.size() > kFullPathCapacity) return name;
  return path;
}

}  // namespace jd::platform
