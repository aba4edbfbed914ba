// Run-time error conditions: severity in bits 31-30, condition number in bits 15-0.
#pragma once

#include <cstdint>

namespace jd {

using RuntimeCondition = std::uint32_t;

// The values are the two-bit codes as they sit in bits 31-30, so a plain cast converts in both
// directions and a value above 3 would not fit.
enum class Severity : std::uint32_t { None = 0, Info = 1, Error = 2, Severe = 3 };

// Bits 29-16 stay zero. For Severe and 24 the result is 3 << 30 | 24 = 0xC0000018.
constexpr RuntimeCondition make_condition(Severity severity, std::uint16_t number) {
  return (static_cast<std::uint32_t>(severity) << 30) | number;
}
// The value is unsigned, so the shift brings in zeros and the result is 0 to 3: 0xC0000018 >> 30
// is 3, Severe.
constexpr Severity severity_of(RuntimeCondition value) {
  return static_cast<Severity>(value >> 30);
}
// The number a report shows: bits 15-0 read as a signed 16-bit number.
constexpr int condition_number(RuntimeCondition value) {
  // The cast through int16_t gives the sign: low bits 0xFFFF become -1, while 24 stays 24.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

constexpr RuntimeCondition severe(std::uint16_t n) { return make_condition(Severity::Severe, n); }
constexpr RuntimeCondition error(std::uint16_t n) { return make_condition(Severity::Error, n); }

// The same value as make_condition(Severity::None, 0).
inline constexpr RuntimeCondition kNoCondition = 0;

namespace condition {

inline constexpr RuntimeCondition kPermissionDenied = severe(9);
inline constexpr RuntimeCondition kCannotOverwrite = severe(10);
inline constexpr RuntimeCondition kInputRecordTooLong = severe(22);
inline constexpr RuntimeCondition kEndOfFile = severe(24);
inline constexpr RuntimeCondition kCloseError = severe(28);
inline constexpr RuntimeCondition kFileNotFound = severe(29);
inline constexpr RuntimeCondition kOpenFailure = severe(30);
inline constexpr RuntimeCondition kWriteError = severe(38);
inline constexpr RuntimeCondition kReadError = severe(39);
inline constexpr RuntimeCondition kRecursiveIo = severe(40);
inline constexpr RuntimeCondition kNoMemory = severe(41);
inline constexpr RuntimeCondition kNoSuchDevice = severe(42);
inline constexpr RuntimeCondition kFileNameError = severe(43);
inline constexpr RuntimeCondition kWriteToReadOnly = severe(47);
inline constexpr RuntimeCondition kSyntaxError = severe(59);
inline constexpr RuntimeCondition kConversionError = severe(64);
inline constexpr RuntimeCondition kConsoleEvent = error(200);
inline constexpr RuntimeCondition kDivisionFlaw = severe(201);
inline constexpr RuntimeCondition kNoncontinuable = severe(169);
}  // namespace condition

}  // namespace jd
