// What holds the place of a standard descriptor that was not open at start-up, so that no
// file the program opens later takes its number.
#pragma once

#include "platform/files/handle.h"

namespace jd::platform {

// Puts the placeholder on the free descriptor `fd` (0, 1 or 2): an empty file of this
// process's own, which no name of any file system reaches but the process's descriptors in
// procfs (/dev/stdout, /proc/self/fd/1, the same through any other mount of procfs). It is
// sealed: a read of it is at its end and a write fails. Where the system makes no such file
// (no memfd_create), /dev/null holds the place, and nothing tells the two apart.
void hold_standard_place(int fd);

// True when `opened`, just opened by a name, is that placeholder: the name reached a standard
// descriptor that was not open at start-up. What was opened is compared, not the name walked,
// so a name that changes between a look at it and the open is caught all the same.
bool is_standard_placeholder(Handle opened);

}  // namespace jd::platform
