#pragma once
// The formula engine's evaluation state is process-wide and not re-entrant.
// Code that uses the table engine while a formula is being evaluated (block
// reads and writes, which walk index tags whose keys the formula engine
// evaluates) saves that state first and restores it last. The formula engine
// installs the two copy operations; until it does, saving and restoring keep
// nothing.
#include <array>

// Room for the engine's state: five pointers.
struct SavedExprState {
  std::array<void*, 5> parts{};
};

struct ExprStateAccess {
  void (*save)(SavedExprState& into) = nullptr;
  void (*restore)(const SavedExprState& from) = nullptr;
};

void installExprStateAccess(ExprStateAccess access);
void saveCurrentExprState(SavedExprState& into);
void restoreCurrentExprState(const SavedExprState& from);

// Saves the state into `slot` for the life of a scope and restores it at the end.
class ExprStateScope {
 public:
  explicit ExprStateScope(SavedExprState& slot) : slot_(slot) { saveCurrentExprState(slot_); }
  ~ExprStateScope() { restoreCurrentExprState(slot_); }
  ExprStateScope(const ExprStateScope&) = delete;
  ExprStateScope& operator=(const ExprStateScope&) = delete;

 private:
  SavedExprState& slot_;
};
