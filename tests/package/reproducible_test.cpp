// Reproducible builds: the last commit of the sources, cloned into two folders of different
// names and packaged there with `make package` at different times and under different umasks,
// gives the same Debian packages, byte for byte; and `make dist` gives the same release
// tarball however often it is run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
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

// The files of a folder whose names end with `ending`, by name.
std::vector<std::string> files_in(const std::string& folder, const std::string& ending) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().ends_with(ending))
      names.push_back(entry.path().filename().string());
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

  const std::vector<std::string> debs = files_in(first + kReleaseBuild, ".deb");
  ASSERT_EQ(debs.size(), 2u) << "the package and its debug symbols";
  EXPECT_EQ(files_in(second + kReleaseBuild, ".deb"), debs);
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

  // Named by the version of the release, or of the release it follows with the commit's date
  // and hash (tests/scripts/version_test.sh checks which).
  const std::vector<std::string> named = files_in(first, ".tar.gz");
  ASSERT_EQ(named.size(), 1u) << one.out;
  EXPECT_EQ(files_in(second, ".tar.gz"), named);
  const std::string tarball = "/" + named.front();
  const std::string version = std::regex_replace(JDCONVERT_VERSION, std::regex(R"(\.)"), R"(\.)");
  EXPECT_TRUE(std::regex_match(
      tarball, std::regex("/jdconvert-" + version + R"((\+git[0-9]{8}\.[0-9a-f]{10})?\.tar\.gz)")))
      << tarball;
  std::string bytes = read_file(first + tarball);
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(bytes == read_file(second + tarball)) << "the two tarballs differ";
  // Everything a build and the tests need, with the tests' data; not the Debian packaging,
  // which comes with the source package.
  RunResult listed = run_tool(required_tool("tar"), {"-tzf", first + tarball});
  ASSERT_EQ(listed.exit_status, 0) << listed.err;
  const std::string top = tarball.substr(1, tarball.size() - 1 - 7) + "/";
  for (const char* file : {"CMakeLists.txt", "VERSION", "Makefile", "main.cpp", "LICENSE",
                           "NEWS.md", "man/it/jdconvert.1", "tests/data/number-corpus/LICENSE"})
    EXPECT_NE(listed.out.find("\n" + top + file + "\n"), std::string::npos) << file;
  EXPECT_EQ(listed.out.find("\n" + top + "debian/"), std::string::npos) << listed.out;
}

}  // namespace
}  // namespace jdtest
