// Many runs of the real program on a pseudo-terminal, each ended at a random moment while
// answers typed ahead in bursts are being edited: by the interrupt or the quit key (a console
// event), or by SIGTERM, SIGALRM, SIGUSR1 or SIGHUP sent to it, half of them started with
// SIGCONT ignored (the ending's hold of the editor must not need it). Each run must end within 5
// seconds, with the status its ending gives, and leave the terminal in the modes it had
// before the run. Prints the runs, the failures, and each failing run's seed and timing; a
// run is replayed with --seed <its seed> --runs 1.
//
//   terminal_stress [--seconds N] [--runs N] [--seed S] [--program PATH] [--verbose]
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <random>
#include <string>
#include <thread>

#include "support/terminal_session.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Ending {
  const char* name;
  const char* key;  // typed at the keyboard, or nullptr
  int signal;       // sent with kill(), or 0
  int exit_status;  // for an ending with a report
  const char* report;
};

const Ending kEndings[] = {
    {"control-C key", "\x03", 0, 0, "control-C"},   {"quit key", "\x1c", 0, 1, "control-BREAK"},
    {"SIGHUP", nullptr, SIGHUP, 2, "window-CLOSE"}, {"SIGTERM", nullptr, SIGTERM, -1, nullptr},
    {"SIGALRM", nullptr, SIGALRM, -1, nullptr},     {"SIGUSR1", nullptr, SIGUSR1, -1, nullptr},
};

// One conversion, answered, and yes to another one: the run never ends by itself.
const char kConversion[] = "2007\r10\r15\r12\r30\r0\rs\r";

// What a run does, drawn from its seed.
struct Plan {
  std::uint64_t seed = 0;
  const Ending* ending = nullptr;
  int conversions = 0;            // typed ahead, 7 answers each
  int bursts = 1;                 // the answers go in this many writes
  int pause_between_us = 0;       // between the writes
  bool before_prompt = false;     // typed before the first prompt is on the screen
  int delay_us = 0;               // from the last write to the ending
  bool continue_ignored = false;  // started with SIGCONT ignored, as after trap '' CONT
};

Plan plan_of(std::uint64_t seed) {
  std::mt19937_64 random(seed);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  Plan plan;
  plan.seed = seed;
  plan.ending = &kEndings[below(sizeof kEndings / sizeof kEndings[0])];
  plan.conversions = below(4) == 0 ? below(3) : below(30);  // up to 200 answers or so
  plan.bursts = 1 + below(3);
  plan.pause_between_us = below(3000);
  plan.before_prompt = below(2) == 0;
  plan.delay_us = below(20001);
  plan.continue_ignored = below(2) == 0;
  return plan;
}

std::string describe(const Plan& p) {
  char text[256];
  std::snprintf(text, sizeof text,
                "%s after %d answers in %d burst(s) %d us apart, typed %s the prompt, %d us "
                "after the last%s",
                p.ending->name, p.conversions * 7, p.bursts, p.pause_between_us,
                p.before_prompt ? "before" : "after", p.delay_us,
                p.continue_ignored ? ", SIGCONT ignored" : "");
  return text;
}

// Runs the plan; empty when the run went as it should, else what went wrong.
std::string run(const Plan& plan, const char* program) {
  jdtest::TerminalOptions options;
  options.environment = {{"TERM", "xterm"}};
  options.program = program;
  if (plan.continue_ignored) options.ignored_signals = {SIGCONT};
  jdtest::TerminalSession session(options);
  std::string answers;
  for (int i = 0; i < plan.conversions; ++i) answers += kConversion;
  if (!plan.before_prompt && !session.wait_for("Anno?", 10000)) return "no first prompt";
  const std::size_t piece = answers.size() / static_cast<std::size_t>(plan.bursts) + 1;
  for (std::size_t at = 0; at < answers.size(); at += piece) {
    if (at > 0) std::this_thread::sleep_for(std::chrono::microseconds(plan.pause_between_us));
    session.type(std::string_view(answers).substr(at, piece));
  }
  // The event thread exists once the first prompt is written: an ending sent earlier would
  // meet the process starting, which is not what is tried here.
  if (plan.before_prompt && !session.wait_for("Anno?", 10000)) return "no first prompt";
  std::this_thread::sleep_for(std::chrono::microseconds(plan.delay_us));
  const Ending& ending = *plan.ending;
  if (ending.key != nullptr) session.type(ending.key);
  if (ending.signal != 0) kill(session.pid(), ending.signal);

  jdtest::RunResult r;
  try {
    r = session.finish(5000);
  } catch (const std::exception&) {
    return "did not end within 5 s";
  }
  std::string wrong;
  if (ending.report != nullptr) {
    const std::string report =
        std::string("forrtl: error (200): program aborting due to ") + ending.report + " event";
    if (r.signal != 0 || r.exit_status != ending.exit_status)
      wrong +=
          "status " + std::to_string(r.exit_status) + " signal " + std::to_string(r.signal) + "; ";
    if (r.err.rfind(report, 0) != 0) wrong += "report \"" + r.err.substr(0, 120) + "\"; ";
  } else if (r.signal != ending.signal || !r.err.empty()) {
    wrong += "status " + std::to_string(r.exit_status) + " signal " + std::to_string(r.signal) +
             " error stream \"" + r.err.substr(0, 120) + "\"; ";
  }
  std::optional<termios> modes = session.modes();
  if (!modes || !jdtest::same_modes(*modes, session.modes_at_start()))
    wrong += "the terminal was left in other modes; ";
  return wrong;
}

struct Arguments {
  double seconds = 120;
  long runs = -1;  // no limit but the time
  std::uint64_t seed = 0;
  bool seeded = false;
  const char* program = JDCONVERT_PROGRAM;
  bool verbose = false;
};

Arguments parse(int argc, char** argv) {
  Arguments a;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (option == "--verbose") {
      a.verbose = true;
      continue;
    }
    if (value == nullptr) {
      std::fprintf(stderr, "terminal_stress: %s needs a value\n", option.c_str());
      std::exit(2);
    }
    ++i;
    if (option == "--seconds") {
      a.seconds = std::atof(value);
    } else if (option == "--runs") {
      a.runs = std::atol(value);
    } else if (option == "--seed") {
      a.seed = std::strtoull(value, nullptr, 0);
      a.seeded = true;
    } else if (option == "--program") {
      a.program = value;
    } else {
      std::fprintf(stderr, "terminal_stress: unknown option %s\n", option.c_str());
      std::exit(2);
    }
  }
  if (!a.seeded) a.seed = std::random_device{}();
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments a = parse(argc, argv);
  if (a.runs >= 0)
    std::printf("terminal_stress: seed %llu, %ld runs\n", static_cast<unsigned long long>(a.seed),
                a.runs);
  else
    std::printf("terminal_stress: seed %llu, %g seconds\n", static_cast<unsigned long long>(a.seed),
                a.seconds);
  std::fflush(stdout);
  const auto start = Clock::now();
  const auto limit = start + std::chrono::duration<double>(a.seconds);
  long runs = 0, failures = 0;
  while (a.runs >= 0 ? runs < a.runs : Clock::now() < limit) {
    const Plan plan = plan_of(a.seed + static_cast<std::uint64_t>(runs));
    const auto began = Clock::now();
    const std::string wrong = run(plan, a.program);
    const double took = std::chrono::duration<double>(Clock::now() - began).count();
    ++runs;
    if (!wrong.empty()) {
      ++failures;
      std::printf("FAILED run %ld, seed %llu: %s (%.3f s): %s\n", runs,
                  static_cast<unsigned long long>(plan.seed), describe(plan).c_str(), took,
                  wrong.c_str());
    } else if (a.verbose) {
      std::printf("run %ld, seed %llu: %s (%.3f s)\n", runs,
                  static_cast<unsigned long long>(plan.seed), describe(plan).c_str(), took);
    }
    std::fflush(stdout);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("terminal_stress: %ld runs, %ld failures, %.0f seconds\n", runs, failures, seconds);
  return failures == 0 ? 0 : 1;
}
