// Reproducible builds: the last commit of the sources, cloned into two folders of different
// names and packaged there with `make package` at different times and under different umasks,
// gives the same Debian packages, byte for byte; and `make dist` gives the same release
// tarball however often it is run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/system_tools.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

namespace fs = std::filesystem;

// The package of the architecture under test: `make package ARCH=arm64` cross-builds it in
// its own release directory.
const std::string kArchitecture = JDCONVERT_DEB_ARCHITECTURE;
const std::string kReleaseBuild =
    JDCONVERT_CROSS_BUILD ? "/build-release-" + kArchitecture : "/build-release";

// The git of the test's PATH, or "" when the sources cannot be cloned (the reason is given).
std::string git_for_the_sources() {
  std::string git = find_on_path("git");
  if (git.empty()) return {};
  if (run_tool(git, {"-C", JDCONVERT_SOURCE_DIR, "rev-parse", "HEAD"}).exit_status != 0) return {};
  return git;
}

// Clones the sources' last commit into `clone` and runs `make` with `arguments` there.
RunResult make_in_a_clone(const std::string& git, const std::string& clone, const char* umask,
                          const std::string& arguments) {
  RunResult cloned =
      run_tool(git, {"clone", "--quiet", "--no-hardlinks", JDCONVERT_SOURCE_DIR, clone});
  if (cloned.exit_status != 0) return cloned;
  return run_slow_tool("/bin/sh",
                       {"-c", std::string("umask ") + umask + " && exec make " + arguments}, clone);
}

// The .deb files of a release directory, by name.
std::vector<std::string> debs_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".deb") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Reproducible, TwoClonesInOtherFoldersPackageTheSameBytes) {
  const std::string git = git_for_the_sources();
  if (git.empty()) GTEST_SKIP() << "git is not installed, or the sources are not a git checkout";
  ScratchDirectory scratch;
  const std::string first = scratch.path + "/one/jdconvert";
  const std::string second = scratch.path + "/a-second-folder/elsewhere/jd";

  RunResult one = make_in_a_clone(git, first, "022", "package ARCH=" + kArchitecture);
  ASSERT_EQ(one.exit_status, 0) << one.out << one.err;
  RunResult two = make_in_a_clone(git, second, "077", "package ARCH=" + kArchitecture);
  ASSERT_EQ(two.exit_status, 0) << two.out << two.err;

  const std::vector<std::string> debs = debs_in(first + kReleaseBuild);
  ASSERT_EQ(debs.size(), 2u) << "the package and its debug symbols";
  EXPECT_EQ(debs_in(second + kReleaseBuild), debs);
  for (const std::string& deb : debs) {
    std::string bytes = read_file(first + kReleaseBuild + "/" + deb);
    ASSERT_FALSE(bytes.empty()) << deb;
    EXPECT_TRUE(bytes == read_file(second + kReleaseBuild + "/" + deb)) << deb << " differs";
  }
}

TEST(Reproducible, TheReleaseTarballIsTheSameBytesEveryTime) {
  const std::string git = git_for_the_sources();
  if (git.empty()) GTEST_SKIP() << "git is not installed, or the sources are not a git checkout";
  ScratchDirectory scratch;
  const std::string first = scratch.path + "/one/jdconvert";
  const std::string second = scratch.path + "/two/jd";
  RunResult one = make_in_a_clone(git, first, "022", "dist");
  ASSERT_EQ(one.exit_status, 0) << one.out;
  RunResult two = make_in_a_clone(git, second, "077", "dist");
  ASSERT_EQ(two.exit_status, 0) << two.out;

  const std::string tarball = std::string("/jdconvert-") + JDCONVERT_VERSION + ".tar.gz";
  std::string bytes = read_file(first + tarball);
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(bytes == read_file(second + tarball)) << "the two tarballs differ";
  // Everything a build and the tests need, with the tests' data; not the Debian packaging,
  // which comes with the source package.
  RunResult listed = run_tool(required_tool("tar"), {"-tzf", first + tarball});
  ASSERT_EQ(listed.exit_status, 0) << listed.err;
  const std::string top = std::string("jdconvert-") + JDCONVERT_VERSION + "/";
  for (const char* file : {"CMakeLists.txt", "Makefile", "main.cpp", "LICENSE", "NEWS.md",
                           "man/it/jdconvert.1", "tests/data/number-corpus/LICENSE"})
    EXPECT_NE(listed.out.find("\n" + top + file + "\n"), std::string::npos) << file;
  EXPECT_EQ(listed.out.find("\n" + top + "debian/"), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace jdtest
