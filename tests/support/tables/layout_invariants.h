#pragma once
// The layout model's invariant checker, as the tests name it (one
// implementation, shared with the layout reader).
#include "tables/layout/layout_invariants.h"

namespace testsupport {
using ::layoutInvariantProblems;
}  // namespace testsupport
