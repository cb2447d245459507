#pragma once
// The text of the grid failure an action raises, empty when it raises none.
#include "data/grid/grid_types.h"

#include <functional>
#include <string>

namespace testsupport {

inline std::string FailureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EInvalidGridOperation& e) {
    return e.what();
  }
  return {};
}

}  // namespace testsupport
