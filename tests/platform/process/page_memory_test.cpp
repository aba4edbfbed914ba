// Pages taken from the system for the report path: zero-filled, writable to their last
// byte, and given back to the system whole.
#include "platform/process/page_memory.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/test_handles.h"

namespace jd::platform {
namespace {

TEST(PageMemory, PagesComeZeroFilledAndGoBackWhole) {
  for (std::size_t size :
       {std::size_t{1}, std::size_t{4096}, std::size_t{65537}, std::size_t{3} << 20}) {
    char* memory = obtain_pages(size);
    ASSERT_NE(memory, nullptr) << size;
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < size; ++i) nonzero += memory[i] != 0;
    EXPECT_EQ(nonzero, 0u) << size;
    memory[0] = 'a';
    memory[size - 1] = 'z';
    EXPECT_EQ(memory[size - 1], 'z');

    release_pages(memory, size);
    EXPECT_FALSE(test::is_mapped(memory)) << size;
    EXPECT_FALSE(test::is_mapped(memory + size - 1)) << size;
  }
}

TEST(PageMemory, MoreThanTheSystemHasGivesNothing) {
  EXPECT_EQ(obtain_pages(SIZE_MAX / 2), nullptr);
}

}  // namespace
}  // namespace jd::platform
