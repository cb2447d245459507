/*
 * Walks one classification variable's code levels by rebuilding a grid tag whose filter comes from
 * codeLevelFilter for the chosen level and prefix code. drillDown takes its prefix from the data
 * file's current record and keeps one saved code for the way back up. drillDownFrom takes the
 * prefix from its caller. Both check the level against the variable's segment count first.
 */
#include "data/classify/op_code.h"

#include "data/classify/code_level_filter.h"
#include "platform/dbf/dbf.h"
#include "platform/ui/message_seam.h"

int OPCode::init(Data4* data_, OPCodeGrid* grid_, const ivarItem* vars_, int varIndex_, int level_,
                 const std::string& varField_, const std::string& codeField_) {
  data = data_;
  grid = grid_;
  vars = vars_;
  varIndex = varIndex_;
  level = level_;
  varField = varField_;
  codeField = codeField_;
  // Always reports success; a bad level only beeps.
  setVar(varIndex_, level_);
  return 1;
}

void OPCode::setVar(int varIndex_, int mode) {
  varIndex = varIndex_;
  if (mode == 1) drillDown(0);
  else drillDownFrom(0, std::string());
}

bool OPCode::levelFits(int newLevel) const {
  // Valid levels are 0 to segCount-1; a variable with 3 segments takes 0, 1 or 2.
  return vars && varIndex >= 0 && newLevel >= 0 && newLevel < vars[varIndex].segCount;
}

std::string OPCode::currentCode() const {
  if (!data) return {};
  Field4* f = d4field(data, codeField.c_str());
  return f ? f->str() : std::string();
}

void OPCode::drillDown(int newLevel) {
  if (!levelFits(newLevel)) {
    ui::errorBeep();
    return;
  }
  // Read before the level changes, so it is the code of the record the operator stands on.
  std::string code = currentCode();
  if (newLevel < level) code = savedCode;
  else if (newLevel > level) savedCode = code;
  level = newLevel;
  filter = codeLevelFilter(vars[varIndex], newLevel, code, varField, codeField);
  makeTag(1);
}

void OPCode::drillDownFrom(int newLevel, const std::string& code) {
  if (!levelFits(newLevel)) {
    ui::errorBeep();
    return;
  }
  level = newLevel;
  filter = codeLevelFilter(vars[varIndex], newLevel, code, varField, codeField);
  makeTag(0);
}

void OPCode::makeTag(int redraw) {
  // Without a grid the filter is still computed and stored, but nothing is shown.
  if (grid) grid->rebuildTag("MYTAG", codeField, filter, redraw == 1);
}
