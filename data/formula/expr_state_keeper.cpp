/*
 * Forwards saving and restoring of formula evaluation state to hooks installed at start-up;
 * without hooks, both do nothing.
 */
#include "data/formula/expr_state_keeper.h"

namespace {
ExprStateAccess access;
}

void installExprStateAccess(ExprStateAccess a) { access = a; }

void saveCurrentExprState(SavedExprState& into) {
  if (access.save) access.save(into);
}

void restoreCurrentExprState(const SavedExprState& from) {
  if (access.restore) access.restore(from);
}
