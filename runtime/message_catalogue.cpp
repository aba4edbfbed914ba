#include "runtime/message_catalogue.h"

#include <utility>

namespace jd {
namespace {

// The order of placeholders in a template is a contract with the reporting code: an I/O failure
// passes the unit number and then the file name, to suit "unit %d, file %s". With the two swapped,
// both placeholders would appear in the report unfilled.
constexpr std::pair<RuntimeCondition, std::string_view> kCatalogue[] = {
    {severe(9), "permission to access file denied, unit %d, file %s\r\n"},
    {severe(10), "cannot overwrite existing file, unit %d, file %s\r\n"},
    {severe(22), "input record too long, unit %d, file %s\r\n"},
    {severe(24), "end-of-file during read, unit %d, file %s\r\n"},
    {severe(28), "CLOSE error, unit %d, file %s\r\n"},
    {severe(29), "file not found, unit %d, file %s\r\n"},
    {severe(30), "open failure, unit %d, file %s\r\n"},
    {severe(38), "error during write, unit %d, file %s\r\n"},
    {severe(39), "error during read, unit %d, file %s\r\n"},
    {severe(40), "recursive I/O operation, unit %d, file %s\r\n"},
    {severe(41), "insufficient virtual memory\r\n"},
    {severe(42), "no such device, unit %d, file %s\r\n"},
    {severe(43), "file name specification error, unit %d, file %s\r\n"},
    {severe(47), "write to READONLY file, unit %d, file %s\r\n"},
    {severe(59), "list-directed I/O syntax error, unit %d, file %s\r\n"},
    {severe(64), "input conversion error, unit %d, file %s\r\n"},
    {error(200), "program aborting due to %s event\r\n"},
    {severe(201), "floating-point division flaw detected, please update the processor\r\n"},
    {error(65), "floating invalid\r\n"},
    {error(72), "floating overflow\r\n"},
    {error(73), "floating divide by zero\r\n"},
    {error(74), "floating underflow\r\n"},
    {error(140), "floating inexact\r\n"},
    {severe(157), "Program Exception - access violation\r\n"},
    {severe(158), "Program Exception - datatype misalignment\r\n"},
    {severe(159), "Program Exception - breakpoint\r\n"},
    {severe(160), "Program Exception - single step\r\n"},
    {severe(161), "Program Exception - array bounds exceeded\r\n"},
    {severe(162), "Program Exception - denormal floating-point operand\r\n"},
    {severe(163), "Program Exception - floating stack check\r\n"},
    {severe(164), "Program Exception - integer divide by zero\r\n"},
    {severe(165), "Program Exception - integer overflow\r\n"},
    {severe(166), "Program Exception - privileged instruction\r\n"},
    {severe(167), "Program Exception - in page error\r\n"},
    {severe(168), "Program Exception - illegal instruction\r\n"},
    {severe(169), "Program Exception - noncontinuable exception\r\n"},
    {severe(170), "Program Exception - stack overflow\r\n"},
    {severe(171), "Program Exception - invalid disposition\r\n"},
    {severe(172), "Program Exception - exception code = 0x%lx (%ld)\r\n"},
};

}  // namespace

// The view refers to a string literal, so it stays valid for the whole run and the caller has
// nothing to release.
std::string_view message_template(RuntimeCondition value) {
  for (const auto& [key, text] : kCatalogue)
    if (key == value) return text;
  // The report line still gets its prefix and number, so severe(11), which has no row, reads
  // "forrtl: severe (11): Message not found".
  return kMessageNotFound;
}

}  // namespace jd
