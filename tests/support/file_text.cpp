// The files and records of the tests' runs, the same on every system.
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/run_program.h"

namespace jdtest {

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string record(const std::string& text) { return " " + text + "\r\n"; }

}  // namespace jdtest
