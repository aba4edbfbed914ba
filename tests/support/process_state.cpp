#include "support/process_state.h"

#include <dirent.h>
#include <sys/syscall.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace jdtest {
namespace {

std::string proc(pid_t pid) { return "/proc/" + std::to_string(pid); }

// A cross build's programs run under qemu-user, and /proc shows qemu: the system calls it
// makes for the program are numbered as the build machine numbers them, and one thread of
// qemu's own (its RCU thread) sleeps beside the program's.
#if defined(JDCONVERT_EMULATED_SYS_READ)
constexpr int kEmulatorThreads = 1;
long as_seen_in_proc(long system_call) {
  if (system_call == SYS_read) return JDCONVERT_EMULATED_SYS_READ;
  if (system_call == SYS_write) return JDCONVERT_EMULATED_SYS_WRITE;
  if (system_call == SYS_ppoll) return JDCONVERT_EMULATED_SYS_PPOLL;
  return -2;  // no number known: never seen
}
#else
constexpr int kEmulatorThreads = 0;
long as_seen_in_proc(long system_call) { return system_call; }
#endif

// A /proc file, or nothing when its task has gone meanwhile (reading it then fails, ESRCH).
std::string contents(const std::string& path) {
  try {
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return "";
  }
}

// The state letter of a /proc stat file ('?' when it cannot be read).
char state_in(const std::string& stat_path) {
  std::string text = contents(stat_path);
  std::size_t after_name = text.rfind(") ");
  return after_name == std::string::npos ? '?' : text[after_name + 2];
}

// The number of the system call a task is in, as its syscall file shows it; -1 while it runs
// or is outside one.
long system_call_in(const std::string& task) {
  std::string text = contents(task + "/syscall");
  if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
  return std::stol(text);
}

// Asleep in the call: the call seen on both sides of the state, so that it did not change.
bool sleeps_in(const std::string& task, long system_call) {
  long seen = as_seen_in_proc(system_call);
  return system_call_in(task) == seen && state_in(task + "/stat") == 'S' &&
         system_call_in(task) == seen;
}

std::vector<std::string> threads_of(pid_t pid) {
  std::vector<std::string> threads;
  if (DIR* dir = opendir((proc(pid) + "/task").c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') threads.emplace_back(entry->d_name);
    closedir(dir);
  }
  return threads;
}

}  // namespace

// ThreadSanitizer's run-time starts a thread of its own in every program it is built into.
#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerThreads = 1;
#else
constexpr int kSanitizerThreads = 0;
#endif

int thread_count(pid_t pid) {
  int threads = static_cast<int>(threads_of(pid).size());
  const int foreign = kEmulatorThreads + kSanitizerThreads;
  return threads > foreign ? threads - foreign : threads;
}

char main_thread_state(pid_t pid) { return state_in(proc(pid) + "/stat"); }

bool main_thread_sleeps_in(pid_t pid, long system_call) {
  return sleeps_in(proc(pid), system_call);
}

bool a_thread_sleeps_in(pid_t pid, long system_call) {
  for (const std::string& thread : threads_of(pid))
    if (sleeps_in(proc(pid) + "/task/" + thread, system_call)) return true;
  return false;
}

bool asleep_in_a_read(pid_t pid) {
  return thread_count(pid) == 2 && main_thread_sleeps_in(pid, SYS_read);
}

bool has_ended(pid_t pid) {
  char state = main_thread_state(pid);
  return state == 'Z' || state == '?';
}

bool waiting_for_an_answer(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    if (asleep_in_a_read(pid)) return true;
    if (has_ended(pid)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

pid_t child_of(pid_t parent) {
  DIR* processes = opendir("/proc");
  pid_t child = 0;
  while (dirent* entry = processes != nullptr ? readdir(processes) : nullptr) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;  // a process's own folder
    // A process that has gone meanwhile has no stat to read.
    const std::string text = contents(std::string("/proc/") + entry->d_name + "/stat");
    const std::size_t after_name = text.rfind(") ");
    if (after_name == std::string::npos) continue;
    std::istringstream fields(text.substr(after_name + 2));
    char state = 0;
    pid_t parent_of_it = 0;
    if (fields >> state >> parent_of_it && parent_of_it == parent) child = std::atoi(entry->d_name);
  }
  if (processes != nullptr) closedir(processes);
  return child;
}

}  // namespace jdtest
