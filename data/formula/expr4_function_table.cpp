// The function table: operand steps, logical words, operators and functions.
#include "data/formula/expr4_routines.h"

namespace expr4 {

// Builds a named row in the field order of Expr4function; nameLen is sizeof(name) - 1, the
// literal's length without its terminator, so "DTOS" gives 4 and the two-byte month name gives 2,
// and the name argument must be a string literal, since a pointer would yield the pointer's size
// instead.
#define ROW(routine, name, code, prio, result, count, types) \
  {routine, name, code, static_cast<signed char>(sizeof(name) - 1), prio, result, count, types}
// Builds a row with no name and nameLen 0, used for the operand steps at rows 0-10 and for the
// unnamed variants that follow a named row with the same code.
#define VAR(routine, code, prio, result, count, types) {routine, nullptr, code, 0, prio, result, count, types}

// Row positions are fixed by expr4::Row (for example PlusAA = 18, ConcatTrim = 22, MinusCC = 29,
// FirstFunction = 90), so inserting, removing or reordering rows here shifts those indices and the
// enum must be kept in step. Rows sharing a code are the variants of one operator or function,
// tried in table order, and the operand type letters in parmTypes select among them: "+" on "nd"
// runs daysAddDate and on "dn" runs dateAddDays, both with result 'd', while "-" on "dd" runs
// dateMinusDate with result 'n'. parmTypes holds at most three letters plus its terminator, which
// is why "AAA" is the longest list; parmCount -1, used by .OR. and .AND., takes any number of
// operands, all of the first type.
const Expr4function functions[] = {
    // 0-10: operand steps
    VAR(fieldText, 0, 0, 'C', 0, ""),
    VAR(fieldText, 1, 0, 'C', 0, ""),
    VAR(fieldLogical, 2, 0, 'L', 0, ""),
    VAR(fieldDateDays, 3, 0, 'd', 0, ""),
    VAR(fieldText, 4, 0, 'D', 0, ""),
    VAR(fieldNumber, 5, 0, 'n', 0, ""),
    VAR(fieldText, 6, 0, 'N', 0, ""),
    VAR(fieldMemo, 7, 0, 'C', 0, ""),
    VAR(numberConst, 8, 0, 'n', 0, ""),
    VAR(textConst, 9, 0, 'C', 0, ""),
    VAR(cellRefConst, 10, 0, 'A', 0, ""),
    // 11-17: logical words
    ROW(logicalTrue, ".TRUE.", 14, 0, 'L', 0, ""),
    ROW(logicalTrue, ".T.", 14, 0, 'L', 0, ""),
    ROW(logicalFalse, ".FALSE.", 16, 0, 'L', 0, ""),
    ROW(logicalFalse, ".F.", 16, 0, 'L', 0, ""),
    ROW(logicalNot, ".NOT.", CodeNot, 5, 'L', 1, "L"),
    ROW(logicalOr, ".OR.", CodeOr, 3, 'L', -1, "L"),
    ROW(logicalAnd, ".AND.", CodeAnd, 4, 'L', -1, "L"),
    // 18-25: "+"
    ROW(rangeRange<Arith::Add>, "+", CodePlus, 7, 'A', 2, "AA"),
    VAR(rangeNumber<Arith::Add>, CodePlus, 7, 'A', 2, "An"),
    VAR(numberRange<Arith::Add>, CodePlus, 7, 'A', 2, "nA"),
    VAR(concat, CodePlus, 7, 'C', 2, "CC"),
    VAR(concatTrim, CodePlus, 7, 'C', 2, "CC"),
    VAR(numbers<Arith::Add>, CodePlus, 7, 'n', 2, "nn"),
    VAR(daysAddDate, CodePlus, 7, 'd', 2, "nd"),
    VAR(dateAddDays, CodePlus, 7, 'd', 2, "dn"),
    // 26-32: "-"
    ROW(rangeRange<Arith::Sub>, "-", CodeMinus, 7, 'A', 2, "AA"),
    VAR(rangeNumber<Arith::Sub>, CodeMinus, 7, 'A', 2, "An"),
    VAR(numberRange<Arith::Sub>, CodeMinus, 7, 'A', 2, "nA"),
    VAR(textMinus, CodeMinus, 7, 'C', 2, "CC"),
    VAR(numbers<Arith::Sub>, CodeMinus, 7, 'n', 2, "nn"),
    VAR(dateMinusDate, CodeMinus, 7, 'n', 2, "dd"),
    VAR(dateMinusDays, CodeMinus, 7, 'd', 2, "dn"),
    // 33-39: "=="
    ROW(compareRangeRange<Cmp::Eq>, "==", CodeEq, 6, 'L', 2, "AA"),
    VAR(compareRangeNumber<Cmp::Eq>, CodeEq, 6, 'L', 2, "An"),
    VAR(compareNumberRange<Cmp::Eq>, CodeEq, 6, 'L', 2, "nA"),
    VAR(compareText<Cmp::Eq>, CodeEq, 6, 'L', 2, "CC"),
    VAR(compareLogical<Cmp::Eq>, CodeEq, 6, 'L', 2, "LL"),
    VAR(compareNumber<Cmp::Eq>, CodeEq, 6, 'L', 2, "nn"),
    VAR(compareDate<Cmp::Eq>, CodeEq, 6, 'L', 2, "dd"),
    // 40-46: "<>"
    ROW(compareRangeRange<Cmp::Ne>, "<>", CodeNe, 6, 'L', 2, "AA"),
    VAR(compareRangeNumber<Cmp::Ne>, CodeNe, 6, 'L', 2, "An"),
    VAR(compareNumberRange<Cmp::Ne>, CodeNe, 6, 'L', 2, "nA"),
    VAR(compareText<Cmp::Ne>, CodeNe, 6, 'L', 2, "CC"),
    VAR(compareNumber<Cmp::Ne>, CodeNe, 6, 'L', 2, "nn"),
    VAR(compareDate<Cmp::Ne>, CodeNe, 6, 'L', 2, "dd"),
    VAR(compareLogical<Cmp::Ne>, CodeNe, 6, 'L', 2, "LL"),
    // 47-52: ">="
    ROW(compareRangeRange<Cmp::Ge>, ">=", CodeGe, 6, 'L', 2, "AA"),
    VAR(compareRangeNumber<Cmp::Ge>, CodeGe, 6, 'L', 2, "An"),
    VAR(compareNumberRange<Cmp::Ge>, CodeGe, 6, 'L', 2, "nA"),
    VAR(compareText<Cmp::Ge>, CodeGe, 6, 'L', 2, "CC"),
    VAR(compareNumber<Cmp::Ge>, CodeGe, 6, 'L', 2, "nn"),
    VAR(compareDate<Cmp::Ge>, CodeGe, 6, 'L', 2, "dd"),
    // 53-58: "<="
    ROW(compareRangeRange<Cmp::Le>, "<=", CodeLe, 6, 'L', 2, "AA"),
    VAR(compareRangeNumber<Cmp::Le>, CodeLe, 6, 'L', 2, "An"),
    VAR(compareNumberRange<Cmp::Le>, CodeLe, 6, 'L', 2, "nA"),
    VAR(compareText<Cmp::Le>, CodeLe, 6, 'L', 2, "CC"),
    VAR(compareNumber<Cmp::Le>, CodeLe, 6, 'L', 2, "nn"),
    VAR(compareDate<Cmp::Le>, CodeLe, 6, 'L', 2, "dd"),
    // 59-64: ">"
    ROW(compareRangeRange<Cmp::Gt>, ">", CodeGt, 6, 'L', 2, "AA"),
    VAR(compareRangeNumber<Cmp::Gt>, CodeGt, 6, 'L', 2, "An"),
    VAR(compareNumberRange<Cmp::Gt>, CodeGt, 6, 'L', 2, "nA"),
    VAR(compareText<Cmp::Gt>, CodeGt, 6, 'L', 2, "CC"),
    VAR(compareNumber<Cmp::Gt>, CodeGt, 6, 'L', 2, "nn"),
    VAR(compareDate<Cmp::Gt>, CodeGt, 6, 'L', 2, "dd"),
    // 65-70: "<"
    ROW(compareRangeRange<Cmp::Lt>, "<", CodeLt, 6, 'L', 2, "AA"),
    VAR(compareRangeNumber<Cmp::Lt>, CodeLt, 6, 'L', 2, "An"),
    VAR(compareNumberRange<Cmp::Lt>, CodeLt, 6, 'L', 2, "nA"),
    VAR(compareText<Cmp::Lt>, CodeLt, 6, 'L', 2, "CC"),
    VAR(compareNumber<Cmp::Lt>, CodeLt, 6, 'L', 2, "nn"),
    VAR(compareDate<Cmp::Lt>, CodeLt, 6, 'L', 2, "dd"),
    // 71-72: power
    ROW(power, "^", 100, 9, 'n', 2, "nn"),
    ROW(power, "**", 100, 9, 'n', 2, "nn"),
    // 73-74: assignment
    ROW(assignNumber, "=", CodeAssign, 0, 'n', 2, "An"),
    VAR(assignRange, CodeAssign, 0, 'A', 2, "AA"),
    // 75-78: "*"
    ROW(numbers<Arith::Mul>, "*", 102, 8, 'n', 2, "nn"),
    VAR(rangeRange<Arith::Mul>, 102, 8, 'A', 2, "AA"),
    VAR(rangeNumber<Arith::Mul>, 102, 8, 'A', 2, "An"),
    VAR(numberRange<Arith::Mul>, 102, 8, 'A', 2, "nA"),
    // 79-82: "/"
    ROW(numbers<Arith::Div>, "/", 105, 8, 'n', 2, "nn"),
    VAR(rangeRange<Arith::Div>, 105, 8, 'A', 2, "AA"),
    VAR(rangeNumber<Arith::Div>, 105, 8, 'A', 2, "An"),
    VAR(numberRange<Arith::Div>, 105, 8, 'A', 2, "nA"),
    // 83: contained in
    ROW(contains, "$", 110, 6, 'L', 2, "CC"),
    // 84: other-table reference
    ROW(otherTable, "->", CodeOtherTable, 10, 'A', 2, "CA"),
    // 85-87: range join
    ROW(rangeJoin, ":", CodeRangeJoin, 11, 'A', 2, "AA"),
    VAR(rangeJoin, CodeRangeJoin, 6, 'A', 3, "AAA"),
    VAR(rangeJoin, CodeRangeJoin, 6, 'L', 2, "AA"),
    // 88-89: unit selection
    ROW(unitRange, "@", CodeUnit, 10, 'A', 2, "AA"),
    VAR(unitNumber, CodeUnit, 10, 'A', 2, "An"),
    // 90-123: functions
    ROW(fnDel, "DEL", CodeDel, 0, 'C', 0, ""),
    ROW(fnStr, "STR", CodeStr, 0, 'C', 1, "n"),
    ROW(fnSubstr, "SUBSTR", CodeSubstr, 0, 'C', 1, "C"),
    ROW(fnTime, "TIME", 160, 0, 'C', 0, ""),
    ROW(fnUpper, "UPPER", CodeUpper, 0, 'C', 1, "C"),
    ROW(fnDtosText, "DTOS", 180, 0, 'C', 1, "D"),
    VAR(fnDtosDays, 180, 0, 'C', 1, "d"),
    ROW(fnDtocText, "DTOC", CodeDtoc, 0, 'C', 1, "D"),
    VAR(fnDtocDays, CodeDtoc, 0, 'C', 1, "d"),
    ROW(fnTrim, "TRIM", CodeTrim, 0, 'C', 1, "C"),
    ROW(fnLtrim, "LTRIM", CodeLtrim, 0, 'C', 1, "C"),
    ROW(fnSubstr, "LEFT", CodeLeft, 0, 'C', 1, "C"),
    ROW(fnIif, "IIF", CodeIif, 0, 'C', 3, "LCC"),
    VAR(fnIif, CodeIif, 0, 'n', 3, "Lnn"),
    VAR(fnIif, CodeIif, 0, 'd', 3, "Ldd"),
    VAR(fnIif, CodeIif, 0, 'L', 3, "LLL"),
    ROW(fnStod, "STOD", 260, 0, 'd', 1, "C"),
    ROW(fnCtod, "CTOD", CodeCtod, 0, 'd', 1, "C"),
    ROW(fnDate, "DATE", 280, 0, 'd', 0, ""),
    ROW(fnDayText, "DAY", 290, 0, 'n', 1, "D"),
    VAR(fnDayDays, 290, 0, 'n', 1, "d"),
    ROW(fnMonthText, "MONTH", 310, 0, 'n', 1, "D"),
    VAR(fnMonthDays, 310, 0, 'n', 1, "d"),
    ROW(fnYearText, "YEAR", 340, 0, 'n', 1, "D"),
    VAR(fnYearDays, 340, 0, 'n', 1, "d"),
    ROW(fnDeleted, "DELETED", CodeDeleted, 0, 'L', 0, ""),
    ROW(fnReccount, "RECCOUNT", CodeReccount, 0, 'n', 0, ""),
    ROW(fnRecno, "RECNO", CodeRecno, 0, 'n', 0, ""),
    ROW(fnVal, "VAL", 380, 0, 'n', 1, "C"),
    VAR(fnUnused, 390, 0, 'n', 0, ""),
    VAR(fnUnused, 400, 0, 'n', 0, ""),
    ROW(fnPageno, "PAGENO", 410, 0, 'n', 0, ""),
    // The sum of a cell range.
    ROW(ptotal, "PTOTAL", CodePtotal, 1, 'n', 1, "A"),
    // The month constant; its name is GB2312 "\xD4\xC2" (月), as formulas are GB2312 texts.
    ROW(fnMonthConstant, "\xD4\xC2", CodeMonth, 1, 'C', 0, ""),
    // end row
    {nullptr, nullptr, -1, 0, 0, 0, 0, ""},
};

#undef ROW
#undef VAR

// Ties the array length to functionRows plus the end row: 124 rows plus the code -1 row give 125.
// A row added or removed without updating functionRows stops the build here instead of leaving a
// lookup that walks to the sentinel with a wrong count.
static_assert(sizeof(functions) / sizeof(functions[0]) == functionRows + 1);

}  // namespace expr4
