#pragma once
// Walks a classification variable's code hierarchy level by level in a record
// grid over a code list: the grid's index tag "MYTAG" is rebuilt with a filter
// that shows the codes of one level under one parent code.
#include "data/classify/ivar_item.h"

#include <string>

class Data4;

// What the walk needs of the grid that shows the code list: rebuild its index
// with one tag (name, key, filter or empty for none), select that tag and,
// when asked, redraw.
class OPCodeGrid {
 public:
  virtual ~OPCodeGrid() = default;
  virtual void rebuildTag(const std::string& name, const std::string& key, const std::string& filter,
                          bool redraw) = 0;
};

class OPCode {
 public:
  OPCode() = default;

  // Stores everything, then shows the variable (setVar with `level` as the mode).
  int init(Data4* data, OPCodeGrid* grid, const ivarItem* vars, int varIndex, int level,
           const std::string& varField, const std::string& codeField);
  // Mode 1 shows level 0 through drillDown, mode 0 through drillDownFrom with an empty code.
  void setVar(int varIndex, int mode);
  // Shows level `newLevel` under the prefix of the current record's code
  // (going up, under the code saved when the walk went down), and redraws.
  // A level outside the variable's segments beeps and changes nothing.
  void drillDown(int newLevel);
  // The same with the prefix taken from `code`, leaving the saved code alone
  // and without redrawing.
  void drillDownFrom(int newLevel, const std::string& code);
  void makeTag(int redraw);

  Data4* data = nullptr;
  OPCodeGrid* grid = nullptr;
  const ivarItem* vars = nullptr;
  int varIndex = 0;
  int level = 0;
  std::string filter;
  std::string varField;
  std::string codeField;
  std::string savedCode;

 private:
  bool levelFits(int newLevel) const;
  std::string currentCode() const;
};
