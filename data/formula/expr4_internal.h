#pragma once
// Inside the formula engine: the compiled form (postfix steps, result
// positions in a work buffer, constants area), the function table and the
// state of one evaluation. Only the engine's own files include this.
#include "data/formula/expr4.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class Code4;
class Field4;
struct cellRange;
struct Expr4eval;

using Expr4routine = void (*)(Expr4eval&);

// One row of the function table. Rows with equal codes are the variants of
// one operator or function, tried in table order.
struct Expr4function {
  Expr4routine routine;
  const char* name;  // nullptr for rows reached only by overload
  std::int16_t code;
  signed char nameLen;
  signed char priority;
  char resultType;
  signed char parmCount;  // -1: any number, all of the first type
  char parmTypes[4];
};

namespace expr4 {

// Row ranges and fixed rows of the table.
enum Row : int {
  FieldC = 0, FieldCopy = 1, FieldL = 2, FieldDateDays = 3, FieldDateText = 4,
  FieldNumber = 5, FieldNumText = 6, FieldMemo = 7,
  NumberConst = 8, TextConst = 9, CellRefConst = 10,
  FirstLogicalWord = 11, Not = 15, Or = 16, And = 17,
  FirstOperator = 16, PlusAA = 18, ConcatPlain = 21, ConcatTrim = 22,
  MinusAA = 26, MinusCC = 29,
  LastOperator = 89, FirstFunction = 90,
};

// Function codes the compiler treats specially.
enum Code : int {
  CodeNot = 18, CodeOr = 20, CodeAnd = 22, CodePlus = 25, CodeMinus = 30,
  CodeEq = 40, CodeNe = 50, CodeGe = 60, CodeLe = 70, CodeGt = 80, CodeLt = 90,
  CodeAssign = 101, CodeOtherTable = 384, CodeRangeJoin = 385, CodeUnit = 386,
  CodeStr = 140, CodeSubstr = 150, CodeUpper = 170, CodeDtoc = 200, CodeTrim = 220,
  CodeLtrim = 230, CodeLeft = 240, CodeIif = 250, CodeCtod = 270, CodeDeleted = 350,
  CodeDel = 130, CodeReccount = 360, CodeRecno = 370, CodePtotal = 420, CodeMonth = 430,
};

// The table: 124 rows and the end row (code -1).
extern const Expr4function functions[];
constexpr int functionRows = 124;

// Limits that shape the language.
constexpr int stackSlots = 20;          // evaluation stack; 19 values may pend
constexpr int operatorStackLimit = 32;  // parser's operator stack
constexpr int constantsLimit = 512;     // bytes of constants
constexpr int maxFieldName = 10;
constexpr int maxCellRef = 39;
constexpr int maxNumberLiteral = 49;

}  // namespace expr4

// One postfix step.
struct Expr4step {
  Field4* field = nullptr;  // field steps
  Data4* data = nullptr;    // field steps, DEL, DELETED, RECCOUNT, RECNO
  int len = 0;              // result length
  int numEntries = 1;       // subtree size
  int numParms = 0;         // operand count
  int resultPos = 0;        // offset of the result in the work buffer
  int constPos = 0;         // constant offset; SUBSTR start; STR decimals;
                            // compared length of text comparisons
  int functionI = 0;        // function-table row
  Expr4routine routine = nullptr;
  int parmLen[3] = {0, 0, 0};  // operand lengths (texts)
};

struct Expr4 {
  std::vector<Expr4step> steps;
  std::string constants;
  std::string source;
  int len = 0;
  char type = 0;
  Data4* data = nullptr;
  Code4* codeBase = nullptr;
  int workLen = 0;
  bool hasTrim = false;
  // The last result and key, kept for the callers' pointers.
  std::string result;
  std::string key;
};

// A pending value: a pointer into the work buffer, or a cell range.
struct Expr4slot {
  char* ptr = nullptr;
  cellRange* range = nullptr;
};

// The state of one evaluation; lives on the evaluating call's stack.
struct Expr4eval {
  Expr4* expr = nullptr;
  char* buf = nullptr;
  Expr4slot stack[expr4::stackSlots];
  int top = 0;  // number of pending values
  const Expr4step* step = nullptr;
  int error = 0;  // set by a step that failed; ends the evaluation

  char* out() { return buf + step->resultPos; }
  Expr4slot& operand(int i) { return stack[top - step->numParms + i]; }
  // Replaces the operands by the result at the step's position.
  void result(char* p = nullptr, cellRange* r = nullptr) {
    top -= step->numParms;
    stack[top++] = {p ? p : out(), r};
  }
  void push(char* p) { stack[top++] = {p, nullptr}; }
  void fail(int code, const char* detail = nullptr, const char* detail2 = nullptr);
};

// Unaligned value access in the work buffer.
inline double getDouble(const char* p) {
  double d;
  std::memcpy(&d, p, sizeof d);
  return d;
}
inline void putDouble(char* p, double d) { std::memcpy(p, &d, sizeof d); }
inline std::int32_t getInt(const char* p) {
  std::int32_t i;
  std::memcpy(&i, p, sizeof i);
  return i;
}
inline void putInt(char* p, std::int32_t i) { std::memcpy(p, &i, sizeof i); }
inline void putLogical(char* p, bool b) { putInt(p, b ? 1 : 0); }


namespace expr4 {
// The number written at the start of a text (leading blanks skipped, at most
// 49 characters looked at); 0 when there is none.
double leadingNumber(std::string_view text);
// The 8-byte index key of a number: bytes from the most significant, the top
// bit inverted for values of at least 0, every bit inverted for negative
// values, so that byte order is numeric order. Negative zero is keyed as zero.
std::string orderedKey(double value);
}  // namespace expr4
