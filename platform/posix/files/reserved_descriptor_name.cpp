/*
 * Walks a name component by component, expanding symbolic links itself, to see whether it ends at
 * a standard descriptor noted as not open. `resolved` holds the link-free folder reached so far
 * and `left` the components still to take. The walk must stop at the process's descriptor folder,
 * since following the entry there would lead to the placeholder's target and lose the descriptor
 * number. Names it cannot follow give false.
 */
#include "platform/posix/files/reserved_descriptor_name.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <deque>
#include <string_view>

#include "platform/files/handle.h"

namespace jd::platform {
namespace {

constexpr int kMostLinks = 40;  // as the system's own limit on links followed in one name

bool any_descriptor_not_open() {
  for (StandardStream stream :
       {StandardStream::Input, StandardStream::Output, StandardStream::Error})
    if (standard_handle(stream) == kNoHandle) return true;
  return false;
}

// Drops empty and "." parts but keeps "..", which can only be applied once the links before it are
// followed: "a//./../b/" gives "a", "..", "b".
std::deque<std::string> components_of(std::string_view path) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// "/a/b" gives "/a", "/a" gives "/", and the root stays the root.
std::string parent_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

std::string joined(const std::string& directory, const std::string& part) {
  std::string path = directory;
  if (path.back() != '/') path.push_back('/');
  path.append(part);
  return path;
}

// This process's folder of descriptors: /proc/<pid>/fd, or a thread's /proc/<pid>/task/<tid>/fd.
bool own_descriptor_folder(const std::string& folder) {
  std::string process = "/proc/";
  process.append(std::to_string(::getpid()));
  if (folder.size() == process.size() + 3 && folder.starts_with(process) && folder.ends_with("/fd"))
    return true;
  // Exactly one component may stand between "/task/" and "/fd": the first slash after the prefix
  // must be the one that begins "/fd".
  std::string tasks = process;
  tasks.append("/task/");
  return folder.size() > tasks.size() + 3 && folder.compare(0, tasks.size(), tasks) == 0 &&
         folder.compare(folder.size() - 3, 3, "/fd") == 0 &&
         folder.find('/', tasks.size()) == folder.size() - 3;
}

// The whole component must be a number from 0 to 2, so "1x" and "3" are both refused.
bool descriptor_not_open(const std::string& part) {
  int number = -1;
  auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
  if (error != std::errc() || end != part.data() + part.size() || number < 0 || number > 2)
    return false;
  return standard_handle(static_cast<StandardStream>(number)) == kNoHandle;
}

}  // namespace

bool reaches_descriptor_not_open(const std::string& name) {
  if (!any_descriptor_not_open() || name.empty()) return false;
  std::string resolved = "/";
  if (name[0] != '/') {
    char* here = ::getcwd(nullptr, 0);
    if (here == nullptr) return false;
    resolved = here;
    ::free(here);
  }
  std::deque<std::string> left = components_of(name);
  int links = 0;
  // For /dev/stdout linked to /proc/self/fd/1, `left` becomes proc, self, fd, 1; the link "self"
  // then gives the process number, and the walk stops in /proc/<pid>/fd with "1" in hand.
  while (!left.empty()) {
    std::string part = std::move(left.front());
    left.pop_front();
    if (part == "..") {
      resolved = parent_of(resolved);
      continue;
    }
    // A name going on beyond the descriptor does not name the descriptor itself.
    if (own_descriptor_folder(resolved)) return left.empty() && descriptor_not_open(part);
    std::string next = joined(resolved, part);
    struct stat st {};
    if (::lstat(next.c_str(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode)) {
      resolved = next;
      continue;
    }
    // Ends the walk when links lead round in a circle.
    if (++links > kMostLinks) return false;
    char target[4096];
    ssize_t length = ::readlink(next.c_str(), target, sizeof target);
    // A completely filled buffer may hold a shortened target, so it is not used.
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) return false;
    std::string_view link(target, static_cast<std::size_t>(length));
    // A relative target continues from the folder holding the link, which `resolved` still names.
    if (link[0] == '/') resolved.assign(1, '/');
    std::deque<std::string> more = components_of(link);
    // The target's components go before the rest of the name, so they are taken first.
    left.insert(left.begin(), more.begin(), more.end());
  }
  return false;
}

}  // namespace jd::platform
