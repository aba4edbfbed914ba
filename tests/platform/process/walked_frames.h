// The frames of a whole walk of the calling thread's stack, as the traceback takes them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/process/stack_walk.h"

namespace jd::platform {

struct Walked {
  StackFrame frame;
  std::string module_path;  // empty when the frame names none
};

struct Walk {
  bool available = false;
  bool could_not_step = false;
  std::vector<Walked> frames;
};

// Frames are taken until the outermost one; more than this would be a walk that never ends.
inline constexpr std::size_t kWalkLimit = 256;

inline void take_frames(StackWalk& walk, Walk& walked) {
  walked.available = walk.available();
  if (!walked.available) return;
  for (std::size_t i = 0; i < kWalkLimit; ++i) {
    StackFrame frame;
    if (!walk.step(frame)) {
      walked.could_not_step = true;
      return;
    }
    walked.frames.push_back({frame, frame.module_path != nullptr ? frame.module_path : ""});
    if (frame.return_address == 0) return;
  }
}

}  // namespace jd::platform
