// The Julian Day of a civil date and time.
#pragma once

#include <cstdint>

namespace jd {

// For January and February the year is decreased and the month increased by 12 in the
// caller's variables; the other arguments are only read.
double DATETOJD(std::int32_t& ANNO, std::int32_t& MESE, const std::int32_t& GIORNO,
                const float& ORA, const float& MINUTO, const double& SECONDO);

}  // namespace jd
