#pragma once
// The fuzz targets' one check: a property that does not hold stops the run, so libFuzzer keeps the input.
#include <cstdlib>

namespace qv590::testing {

inline void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace qv590::testing
