// The conversation: asks for a date and time, prints its Julian Day, offers another.
#pragma once

namespace jd {

void JDCONVERT();

}  // namespace jd
