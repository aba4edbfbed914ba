/*
 * Compares the result of message_template with exact expected texts, first for a table of
 * condition values and then for values outside that table. The first test adds the line ending to
 * each table text itself, so the table holds only the wording. The second expects one fallback
 * text for numbers and severities that have no entry. A change of wording in the catalogue
 * therefore has to be made in the table here as well.
 */
#include "runtime/message_catalogue.h"

#include <gtest/gtest.h>

namespace jd {
namespace {

struct CatalogueEntry {
  // The whole 32-bit value, severity included: 0xC0000018 is severity bits 11 with number 0x18,
  // which is 24.
  RuntimeCondition value;
  // Placeholders such as %d and %s stay unfilled, because the template is compared before any
  // values are put into it.
  const char* text;  // without its CR LF
};

// Every condition the program can reach, with the text its reports show.
const CatalogueEntry kReachable[] = {
    {0xC0000009, "permission to access file denied, unit %d, file %s"},
    {0xC000000A, "cannot overwrite existing file, unit %d, file %s"},
    {0xC0000016, "input record too long, unit %d, file %s"},
    {0xC0000018, "end-of-file during read, unit %d, file %s"},
    {0xC000001C, "CLOSE error, unit %d, file %s"},
    {0xC000001D, "file not found, unit %d, file %s"},
    {0xC000001E, "open failure, unit %d, file %s"},
    {0xC0000026, "error during write, unit %d, file %s"},
    {0xC0000027, "error during read, unit %d, file %s"},
    {0xC0000028, "recursive I/O operation, unit %d, file %s"},
    {0xC0000029, "insufficient virtual memory"},
    {0xC000002A, "no such device, unit %d, file %s"},
    {0xC000002B, "file name specification error, unit %d, file %s"},
    {0xC000002F, "write to READONLY file, unit %d, file %s"},
    {0xC000003B, "list-directed I/O syntax error, unit %d, file %s"},
    {0xC0000040, "input conversion error, unit %d, file %s"},
    {0x800000C8, "program aborting due to %s event"},
    {0xC00000C9, "floating-point division flaw detected, please update the processor"},
    {0xC000009D, "Program Exception - access violation"},
    {0xC000009E, "Program Exception - datatype misalignment"},
    {0xC000009F, "Program Exception - breakpoint"},
    {0xC00000A0, "Program Exception - single step"},
    {0xC00000A1, "Program Exception - array bounds exceeded"},
    {0xC00000A2, "Program Exception - denormal floating-point operand"},
    {0x80000049, "floating divide by zero"},
    {0x8000008C, "floating inexact"},
    {0x80000041, "floating invalid"},
    {0x80000048, "floating overflow"},
    {0xC00000A3, "Program Exception - floating stack check"},
    {0x8000004A, "floating underflow"},
    {0xC00000A4, "Program Exception - integer divide by zero"},
    {0xC00000A5, "Program Exception - integer overflow"},
    {0xC00000A6, "Program Exception - privileged instruction"},
    {0xC00000A7, "Program Exception - in page error"},
    {0xC00000A8, "Program Exception - illegal instruction"},
    {0xC00000A9, "Program Exception - noncontinuable exception"},
    {0xC00000AA, "Program Exception - stack overflow"},
    {0xC00000AB, "Program Exception - invalid disposition"},
    {0xC00000AC, "Program Exception - exception code = 0x%lx (%ld)"},
};

TEST(MessageCatalogue, HoldsEveryReachableConditionEndingInCrLf) {
  for (const CatalogueEntry& e : kReachable)
    EXPECT_EQ(message_template(e.value), std::string(e.text) + "\r\n") << std::hex << e.value;
}

// The lookup is by the whole value: the same number with another severity is not in the
// catalogue, nor is any number the program cannot reach.
TEST(MessageCatalogue, AnyOtherValueIsMessageNotFound) {
  // Near misses of real entries. Number 0x18 is listed only as 0xC0000018, so the same number
  // under the other three severities must miss, and 0xC00000C8 is the severe twin of the listed
  // 0x800000C8. 0xC0010018 differs from an entry only in bit 16, which a lookup by severity and
  // low 16 bits would overlook.
  const RuntimeCondition others[] = {0,          0x00000018, 0x40000018, 0x80000018,
                                     0xC0000000, 0xC0000001, 0xC0000017, 0xC00000C8,
                                     0xC000FFFF, 0xFFFFFFFF, 0xC0010018};
  for (RuntimeCondition value : others) {
    // The fallback ends in a bare LF, unlike the entries, which end in CR LF.
    EXPECT_EQ(message_template(value), "Message not found\n") << std::hex << value;
  }
}

}  // namespace
}  // namespace jd
