// The installed program and the Debian package: what `make install` and `make package` give
// a user, run the way the user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/system_tools.h"
#include "support/run_program.h"

namespace jdtest {
namespace {

namespace fs = std::filesystem;

std::string required_tool(const std::string& name) {
  std::string path = find_on_path(name);
  if (path.empty()) ADD_FAILURE() << name << " is not installed (scripts/install-deps)";
  return path;
}

TEST(Install, PutsTheProgramAndItsManualPageUnderThePrefix) {
  std::string cmake = required_tool("cmake");
  ASSERT_FALSE(cmake.empty());
  ScratchDirectory prefix;

  RunResult install = run_tool(cmake, {"--install", build_directory(), "--prefix", prefix.path});
  ASSERT_EQ(install.exit_status, 0) << install.out << install.err;

  expect_one_conversion(prefix.path + "/bin/jdconvert");
  std::string page = prefix.path + "/share/man/man1/jdconvert.1";
  ASSERT_TRUE(fs::is_regular_file(page)) << page;
  EXPECT_EQ(read_file(page), read_file(manual_page_source()));
}

// The logs that cpack leaves when a step fails (the build it runs first, the installation).
std::string logs_below(const std::string& directory) {
  std::string logs;
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    if (entry.path().extension() == ".log")
      logs += "\n--- " + entry.path().string() + "\n" + read_file(entry.path().string());
  return logs;
}

// One field of the package's control file.
std::string control_field(const std::string& dpkg_deb, const std::string& deb,
                          const std::string& field) {
  RunResult r = run_tool(dpkg_deb, {"-f", deb, field});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  return first_line(r.out);
}

// Whether a Depends field names a package (with or without a version condition).
bool depends_on(const std::string& depends, const std::string& package) {
  std::regex named("(^|[,|] *)" + std::regex_replace(package, std::regex(R"([+.])"), R"(\$&)") +
                   "( |,|$)");
  return std::regex_search(depends, named);
}

TEST(Package, IsADebianPackageOfTheProgramAndItsManualPage) {
  std::string cpack = required_tool("cpack");
  std::string dpkg_deb = required_tool("dpkg-deb");
  ASSERT_FALSE(cpack.empty() || dpkg_deb.empty());
  ScratchDirectory out;

  RunResult made =
      run_slow_tool(cpack, {"--config", build_directory() + "/CPackConfig.cmake", "-B", out.path},
                    build_directory());
  ASSERT_EQ(made.exit_status, 0) << made.out << logs_below(out.path);

  std::vector<fs::path> debs;
  for (const auto& entry : fs::directory_iterator(out.path))
    if (entry.path().extension() == ".deb") debs.push_back(entry.path());
  ASSERT_EQ(debs.size(), 1u) << made.out;
  std::string deb = debs.front().string();

  std::string version = control_field(dpkg_deb, deb, "Version");
  std::string architecture = control_field(dpkg_deb, deb, "Architecture");
  EXPECT_EQ(control_field(dpkg_deb, deb, "Package"), "jdconvert");
  EXPECT_TRUE(std::regex_match(version, std::regex(R"([0-9]+(\.[0-9]+)*)"))) << version;
  EXPECT_EQ(debs.front().filename().string(), "jdconvert_" + version + "_" + architecture + ".deb");
  EXPECT_EQ(control_field(dpkg_deb, deb, "Section"), "utils");
  EXPECT_NE(control_field(dpkg_deb, deb, "Maintainer"), "");
  if (std::string dpkg = find_on_path("dpkg"); !dpkg.empty()) {
    EXPECT_EQ(architecture, first_line(run_tool(dpkg, {"--print-architecture"}).out));
  }

  // Depends is computed from the libraries the program links, and names the line editor's
  // library, which the program loads only when a line is edited.
  std::string depends = control_field(dpkg_deb, deb, "Depends");
  EXPECT_TRUE(depends_on(depends, "libc6")) << depends;
  EXPECT_TRUE(depends_on(depends, "libstdc++6")) << depends;
  EXPECT_TRUE(depends_on(depends, "libedit2")) << depends;

  std::string root = out.path + "/root";
  RunResult extracted = run_tool(dpkg_deb, {"-x", deb, root});
  ASSERT_EQ(extracted.exit_status, 0) << extracted.err;
  expect_one_conversion(root + "/usr/bin/jdconvert");
  EXPECT_EQ(read_file(root + "/usr/share/man/man1/jdconvert.1"), read_file(manual_page_source()));
}

}  // namespace
}  // namespace jdtest
