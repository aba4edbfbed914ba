// A file name made absolute, as the connection by name shows it: the system's full path in
// a buffer of kFullPathCapacity characters, the NUL included, or the name as it was.
#include "platform/files/full_path.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "support/scratch_folder.h"

namespace jd::platform {
namespace {

using FullPath = test::ScratchFolder;

TEST_F(FullPath, RelativeNamesBecomeAbsoluteAndNormal) {
  struct Case {
    std::string name;
    std::string path;
  };
  const std::string here = folder();
  const Case cases[] = {
      {"in.txt", here + "\\in.txt"},
      {"a\\..\\b.txt", here + "\\b.txt"},
      {".\\a/b.txt", here + "\\a\\b.txt"},
      {"C:\\x\\..\\answers.txt", "C:\\answers.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(full_path(c.name), c.path) << c.name;
}

TEST_F(FullPath, NameWhosePathDoesNotFitStaysAsItWas) {
  // The longest path that fits leaves one character of the buffer for the NUL.
  const std::size_t longest = kFullPathCapacity - 1;
  struct Case {
    std::size_t path_length;
    bool fits;
  };
  const Case cases[] = {{longest - 1, true}, {longest, true}, {longest + 1, false}, {400, false}};
  const std::string here = folder() + "\\";
  ASSERT_LT(here.size(), longest - 1);
  for (const Case& c : cases) {
    const std::string name(c.path_length - here.size(), 'n');
    EXPECT_EQ(full_path(name), c.fits ? here + name : name) << "a path of " << c.path_length;
  }
}

}  // namespace
}  // namespace jd::platform
