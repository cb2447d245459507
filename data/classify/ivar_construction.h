#pragma once
// The classification variables of the working year (at most 26), loaded once
// at start-up from IVAR.DBF into one process-wide instance that the unit
// registers, the condition compiler, the read-only kernel and the code lists use.
#include "data/classify/ivar_item.h"

#include <memory>
#include <string>
#include <vector>

class Code4;
class Data4;

class IVARConstruction {
 public:
  static constexpr int maxItems = 26;

  IVARConstruction();
  ~IVARConstruction();
  IVARConstruction(const IVARConstruction&) = delete;
  IVARConstruction& operator=(const IVARConstruction&) = delete;

  // Releases the current variables, then loads IVAR.DBF of the year directory.
  // 1 when loaded; 0 when the file is missing, cannot be opened or is invalid
  // (the instance is then empty).
  int open();
  // The same for a given IVAR.DBF.
  int openFile(const std::string& path);
  // Loads from an open file: one variable per record, fields IA01 (letter),
  // IA02 (name), IA03 (code length), IA04 (segment lengths). The letter is
  // upper-cased and written back. 1, or 0 with the instance empty.
  int load(Data4* data);
  void release();

  int itemCount() const { return static_cast<int>(items.size()); }
  // The names, blanks removed at both ends (at most 30 bytes each).
  const std::vector<std::string>& itemNames() const { return names; }
  // The variable with that letter, or none.
  const ivarItem* find(char letter) const;

  std::unique_ptr<Code4> settings;
  std::vector<ivarItem> items;
  std::vector<std::string> names;
};

// The process-wide classification variables.
IVARConstruction& classVariables();
