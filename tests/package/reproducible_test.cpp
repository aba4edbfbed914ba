// Reproducible builds: the last commit of the sources, cloned into two folders of different
// names and packaged there with `make package` at different times and under different umasks,
// gives the same program and the same Debian package, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "e2e/system_tools.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

// The package of the architecture under test: `make package ARCH=arm64` cross-builds it in
// its own release directory.
const std::string kArchitecture = JDCONVERT_DEB_ARCHITECTURE;
const std::string kReleaseBuild =
    JDCONVERT_CROSS_BUILD ? "/build-release-" + kArchitecture : "/build-release";

// Clones the sources' last commit into `clone` and runs `make package` there.
RunResult package_a_clone(const std::string& git, const std::string& clone, const char* umask) {
  RunResult cloned =
      run_tool(git, {"clone", "--quiet", "--no-hardlinks", JDCONVERT_SOURCE_DIR, clone});
  if (cloned.exit_status != 0) return cloned;
  return run_slow_tool(
      "/bin/sh",
      {"-c", std::string("umask ") + umask + " && exec make package ARCH=" + kArchitecture}, clone);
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
      kReleaseBuild + "/jdconvert_" + std::string(JDCONVERT_VERSION) + "_" + kArchitecture + ".deb";
  std::string program = read_file(first + kReleaseBuild + "/jdconvert");
  std::string package = read_file(first + deb);
  ASSERT_FALSE(program.empty());
  ASSERT_FALSE(package.empty());
  EXPECT_TRUE(program == read_file(second + kReleaseBuild + "/jdconvert"))
      << "the two programs differ";
  EXPECT_TRUE(package == read_file(second + deb)) << "the two packages differ";
}

}  // namespace
}  // namespace jdtest
