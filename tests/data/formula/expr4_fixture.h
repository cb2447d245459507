/*
 * FormulaTable creates a DBF in a temporary directory with safety and open errors switched off. It
 * appends one record with a known value in every field, then writes the memo and flushes, so
 * compile and evaluate tests read fixed data; the table is closed with the fixture. describe walks
 * a compiled Expr4's steps and renders each step as one word.
 */
#pragma once
// A one-record data file with a field of every type the formula engine
// reads, and a rendering of compiled steps for the compile tests.
#include "data/formula/expr4.h"
#include "data/formula/expr4_internal.h"
#include "platform/dbf/data4.h"

#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace formulatest {

struct FormulaTable {
  QTemporaryDir dir;
  Code4 code;
  Data4* data = nullptr;

  FormulaTable() {
    code.safety = 0;
    code.errOpen = 0;
    // The null entry ends the field list.
    static const FIELD4INFO fields[] = {
        {"CF", 'C', 6, 0},   {"CG", 'C', 3, 0},  {"NF", 'N', 10, 2}, {"NEG", 'N', 6, 0},
        {"DF", 'D', 8, 0},   {"LF", 'L', 1, 0},  {"MF", 'M', 10, 0}, {"H1L1", 'C', 4, 0},
        {"LA", 'L', 1, 0},   {"LB", 'L', 1, 0},  {"LC", 'L', 1, 0},  {"STAT", 'C', 1, 0},
        {nullptr, 0, 0, 0},
    };
    std::string path = dir.path().toStdString() + "/FORMULA.DBF";
    data = d4create(code, path.c_str(), fields);
    d4appendStart(data);
    d4blank(data);
    set("CF", "ABCDEF");
    set("CG", "xyz");
    Field4(*data, "NF").assignDouble(12.5);
    Field4(*data, "NEG").assignDouble(-3);
    set("DF", "20000101");
    set("LF", "T");
    set("H1L1", "cell");
    set("LA", "T");
    set("LB", "T");
    set("LC", "F");
    set("STAT", "0");
    d4append(data);
    // The memo is assigned after d4append, on the appended record.
    Field4memo(*data, "MF").assign("memo text");
    d4flush(data);
  }
  ~FormulaTable() { d4close(data); }

  void set(const char* field, const char* value) { Field4(*data, field).assign(value); }
};

// The steps of a compiled expression, one word each: constants as written,
// fields by name, operators and functions by name and operand types.
inline std::string describe(const Expr4* e) {
  std::string out;
  for (const Expr4step& s : e->steps) {
    const Expr4function& f = expr4::functions[s.functionI];
    std::string word;
    if (s.functionI == expr4::NumberConst) {
      char buf[32];
      // %g prints constants compactly, so the literal .5 renders as 0.5.
      std::snprintf(buf, sizeof buf, "%g", getDouble(e->constants.data() + s.constPos));
      word = buf;
    } else if (s.functionI == expr4::TextConst) {
      word = "'" + e->constants.substr(s.constPos, s.len) + "'";
    } else if (s.functionI == expr4::CellRefConst) {
      // Cell references sit in the constant pool as null-terminated text; text constants use len
      // instead.
      word = e->constants.c_str() + s.constPos;
    } else if (s.field) {
      word = f4name(s.field);
    } else {
      int r = s.functionI;
      while (!expr4::functions[r].name) --r;
      word = expr4::functions[r].name;
      // Variable-count operators print their operand count instead of types, as in '.AND.3'.
      if (f.parmCount == -1) word += std::to_string(s.numParms);
      else word += f.parmTypes;
      // STR keeps its length in len and its decimals in constPos; SUBSTR and LEFT keep the
      // zero-based start in constPos and the count in len.
      if (f.code == expr4::CodeStr) word += "(" + std::to_string(s.len) + "," + std::to_string(s.constPos) + ")";
      if (f.code == expr4::CodeSubstr || f.code == expr4::CodeLeft)
        word += "(" + std::to_string(s.constPos) + "," + std::to_string(s.len) + ")";
    }
    if (!out.empty()) out += ' ';
    out += word;
  }
  return out;
}

}  // namespace formulatest
