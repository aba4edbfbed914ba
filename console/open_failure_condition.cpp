/*
 * Maps a system error code, by way of its platform class, to the condition to raise and to whether
 * the code itself is kept.
 */
#include "console/open_failure_condition.h"

#include "platform/files/system_error.h"

namespace jd {

OpenFailure open_failure_condition(int system_error) {
  using platform::SystemErrorClass;
  switch (platform::classify_system_error(system_error)) {
    case SystemErrorClass::FileNotFound: return {condition::kFileNotFound, false};
    case SystemErrorClass::AccessDenied: return {condition::kPermissionDenied, false};
    case SystemErrorClass::NoSuchDevice: return {condition::kNoSuchDevice, false};
    case SystemErrorClass::FileExists: return {condition::kCannotOverwrite, false};
    case SystemErrorClass::InvalidName: return {condition::kFileNameError, false};
    // Shares its condition with the unclassified codes below and differs from them only in not
    // keeping the system error.
    case SystemErrorClass::TooManyOpenFiles: return {condition::kOpenFailure, false};
    case SystemErrorClass::Other: break;
  }
  return {condition::kOpenFailure, true};
}

}  // namespace jd
