// The traceback that follows the line of a report: the frames of the stack at the report.
#pragma once

#include "platform/process/stack_walk.h"
#include "platform/signals/exception_context.h"
#include "runtime/report_buffer.h"

namespace jd {

// Frames in table mode; frames after these are not listed.
inline constexpr unsigned kTableFrameLimit = 20;

// Where the frames of a traceback come from.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The next frame; false when the walker cannot step to it.
  virtual bool step(platform::StackFrame& frame) = 0;
};

struct TracebackStyle {
  bool verbose = false;                   // the detailed frame dump instead of the table
  const void* machine_context = nullptr;  // the exception's registers, dumped in verbose mode
  bool exception_context = false;         // an exception is being reported
};

struct TracebackEnd {
  bool walker_could_not_step = false;  // the caller owes one LF to the standard output stream
};

// Appends the traceback of the frames that `frames` gives, in table or verbose mode. A fault
// while the frames are walked ends the walk with "Stack trace terminated abnormally.".
TracebackEnd write_traceback(FrameSource& frames, const TracebackStyle& style,
                             ReportBuffer& buffer);

// Appends the traceback of the calling thread: from the frame of the exception when there
// is a current exception context, otherwise from this routine's own frame. Verbose when
// FOR_ENABLE_VERBOSE_STACK_TRACE is on. Nothing when the system offers no stack walker.
void append_traceback(const platform::ExceptionContext* context, ReportBuffer& buffer);

}  // namespace jd
