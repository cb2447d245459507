#pragma once
// The code lists of the classification variables (ICODE.DBF: IB01 the
// variable's letter and two blanks, IB02 the code, field 3 the code's text)
// open for looking codes up through the tag "DATA" on IB01+IB02, and the
// code picker run that needs the index out of its way while it walks the
// levels of one variable's codes.
#include "platform/dbf/dbf.h"

#include <string>
#include <vector>

class TCBGrid;

class CodeLists {
 public:
  // Opens ICODE.DBF of the year and builds the "DATA" tag; false when it
  // cannot be opened (the engine's box) or holds no record.
  bool open();
  ~CodeLists();
  CodeLists() {
    settings_.autoOpen = 0;
    settings_.safety = 0;
  }
  CodeLists(const CodeLists&) = delete;
  CodeLists& operator=(const CodeLists&) = delete;

  Data4* data() const { return icode_; }
  // Rebuilds the "DATA" tag on IB01+IB02 and selects it.
  void selectDataTag();
  // Whether a code of the variable begins with code (an empty code: whether
  // the variable has codes at all).
  bool hasCodeBeginning(char letter, const std::string& code);
  // The text of the variable's code, empty when it has none.
  std::string textOf(char letter, const std::string& code);
  // The texts of all the variable's codes (trimmed), in code order.
  std::vector<std::string> textsOf(char letter);
  // The picker over the variable of index varIndex (the "DATA" tag closed
  // meanwhile and rebuilt after): 1 with the chosen code in chosen after OK,
  // else 0 (chosen then holds the code the picker stood on).
  int pick(int varIndex, std::string& chosen);

 private:
  // The "DATA" key of a variable's code.
  std::string keyOf(char letter, const std::string& code) const;
  Code4 settings_;
  Data4* icode_ = nullptr;
  Index4* dataIndex_ = nullptr;
};
