// Reproducible builds: the last commit of the sources, cloned into two folders of different
// names and packaged there with `make package` at different times and under different umasks,
// gives the same program and the same Debian package, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "e2e/system_tools.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

// Clones the sources' last commit into `clone` and runs `make package` there.
RunResult package_a_clone(const std::string& git, const std::string& clone, const char* umask) {
  RunResult cloned =
      run_tool(git, {"clone", "--quiet", "--no-hardlinks", JDCONVERT_SOURCE_DIR, clone});
  if (cloned.exit_status != 0) return cloned;
  return run_slow_tool("/bin/sh", {"-c", std::string("umask ") + umask + " && exec make package"},
                       clone);
}

TEST(Reproducible, TwoClonesInOtherFoldersPackageTheSameBytes) {
  std::string git = find_on_path("git");
  if (git.empty()) GTEST_SKIP() << "git is not installed (scripts/install-deps test)";
  if (run_tool(git, {"-C", JDCONVERT_SOURCE_DIR, "rev-parse", "HEAD"}).exit_status != 0)
    GTEST_SKIP() << "the sources are not a git checkout";
  ScratchDirectory scratch;
  const std::string first = scratch.path + "/one/jdconvert";
  const std::string second = scratch.path + "/a-second-folder/elsewhere/jd";

  RunResult one = package_a_clone(git, first, "022");
  ASSERT_EQ(one.exit_status, 0) << one.out << one.err;
  RunResult two = package_a_clone(git, second, "077");
  ASSERT_EQ(two.exit_status, 0) << two.out << two.err;

  const std::string deb =
      "/build-release/jdconvert_" + std::string(JDCONVERT_VERSION) + "_" +
      first_line(run_tool(required_tool("dpkg"), {"--print-architecture"}).out) + ".deb";
  std::string program = read_file(first + "/build-release/jdconvert");
  std::string package = read_file(first + deb);
  ASSERT_FALSE(program.empty());
  ASSERT_FALSE(package.empty());
  EXPECT_TRUE(program == read_file(second + "/build-release/jdconvert"))
      << "the two programs differ";
  EXPECT_TRUE(package == read_file(second + deb)) << "the two packages differ";
}

}  // namespace
}  // namespace jdtest
