#include "support/process_state.h"

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace jdtest {
namespace {

std::string proc(pid_t pid) { return "/proc/" + std::to_string(pid); }

// The state letter of a /proc stat file ('?' when it cannot be read).
char state_in(const std::string& stat_path) {
  std::ifstream stat(stat_path);
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t after_name = text.rfind(") ");
  return after_name == std::string::npos ? '?' : text[after_name + 2];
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

int thread_count(pid_t pid) { return static_cast<int>(threads_of(pid).size()); }

char main_thread_state(pid_t pid) { return state_in(proc(pid) + "/stat"); }

bool asleep_in_a_read(pid_t pid) { return thread_count(pid) == 2 && main_thread_state(pid) == 'S'; }

bool all_threads_asleep(pid_t pid) {
  const std::vector<std::string> threads = threads_of(pid);
  for (const std::string& thread : threads)
    if (state_in(proc(pid) + "/task/" + thread + "/stat") != 'S') return false;
  return !threads.empty();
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

}  // namespace jdtest
