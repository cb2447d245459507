/*
 * Declares the step routines the formula function table points to, grouped as operands, scalar
 * operators, cell-range operators and functions. The comparison and arithmetic routines are
 * templates on Cmp or Arith. Each file that defines one of them instantiates it explicitly through
 * the two macros, so callers elsewhere link against those instantiations without seeing the
 * template bodies.
 */
#pragma once
// The evaluation routines the function table names.
#include "data/formula/expr4_internal.h"

namespace expr4 {

// Chosen at compile time; compareLogical is instantiated only for Eq and Ne.
enum class Cmp { Eq, Ne, Ge, Le, Gt, Lt };
// Div gives 0 for a zero divisor in both apply and numbers.
enum class Arith { Add, Sub, Mul, Div };

// Explicit instantiations of a routine for every operator, in the file that
// defines it.
#define EXPR4_FOR_EVERY_ARITH(fn)              \
  template void fn<Arith::Add>(Expr4eval&); \
  template void fn<Arith::Sub>(Expr4eval&); \
  template void fn<Arith::Mul>(Expr4eval&); \
  template void fn<Arith::Div>(Expr4eval&);
// One instantiation per Cmp value; a new Cmp value must be added here as well, or its
// instantiations will not exist.
#define EXPR4_FOR_EVERY_CMP(fn)              \
  template void fn<Cmp::Eq>(Expr4eval&); \
  template void fn<Cmp::Ne>(Expr4eval&); \
  template void fn<Cmp::Ge>(Expr4eval&); \
  template void fn<Cmp::Le>(Expr4eval&); \
  template void fn<Cmp::Gt>(Expr4eval&); \
  template void fn<Cmp::Lt>(Expr4eval&);

// operands
void fieldText(Expr4eval&);
void fieldLogical(Expr4eval&);
void fieldDateDays(Expr4eval&);
void fieldNumber(Expr4eval&);
void fieldMemo(Expr4eval&);
void numberConst(Expr4eval&);
void textConst(Expr4eval&);
// Copies the reference text like a text constant; range routines later parse it from the operand
// slot.
void cellRefConst(Expr4eval&);
void logicalTrue(Expr4eval&);
void logicalFalse(Expr4eval&);
void logicalNot(Expr4eval&);
void logicalOr(Expr4eval&);
void logicalAnd(Expr4eval&);

// scalar operators
void concat(Expr4eval&);
void concatTrim(Expr4eval&);
void textMinus(Expr4eval&);
// Four instantiations exist, one per Arith value.
template <Arith op> void numbers(Expr4eval&);
void power(Expr4eval&);
void dateAddDays(Expr4eval&);   // d + n
void daysAddDate(Expr4eval&);   // n + d
void dateMinusDate(Expr4eval&);
void dateMinusDays(Expr4eval&);
template <Cmp op> void compareText(Expr4eval&);
template <Cmp op> void compareNumber(Expr4eval&);
template <Cmp op> void compareDate(Expr4eval&);
template <Cmp op> void compareLogical(Expr4eval&);
void contains(Expr4eval&);

// cell ranges
template <Arith op> void rangeRange(Expr4eval&);
template <Arith op> void rangeNumber(Expr4eval&);
template <Arith op> void numberRange(Expr4eval&);
template <Cmp op> void compareRangeRange(Expr4eval&);
template <Cmp op> void compareRangeNumber(Expr4eval&);
template <Cmp op> void compareNumberRange(Expr4eval&);
void assignNumber(Expr4eval&);
void assignRange(Expr4eval&);
void otherTable(Expr4eval&);
void rangeJoin(Expr4eval&);
void unitRange(Expr4eval&);
void unitNumber(Expr4eval&);
void ptotal(Expr4eval&);

// functions
void fnDel(Expr4eval&);
void fnStr(Expr4eval&);
void fnSubstr(Expr4eval&);
void fnTime(Expr4eval&);
void fnUpper(Expr4eval&);
void fnDtosText(Expr4eval&);
void fnDtosDays(Expr4eval&);
void fnDtocText(Expr4eval&);
void fnDtocDays(Expr4eval&);
void fnTrim(Expr4eval&);
void fnLtrim(Expr4eval&);
void fnIif(Expr4eval&);
void fnStod(Expr4eval&);
void fnCtod(Expr4eval&);
void fnDate(Expr4eval&);
void fnDayText(Expr4eval&);
void fnDayDays(Expr4eval&);
void fnMonthText(Expr4eval&);
void fnMonthDays(Expr4eval&);
void fnYearText(Expr4eval&);
void fnYearDays(Expr4eval&);
void fnDeleted(Expr4eval&);
void fnReccount(Expr4eval&);
void fnRecno(Expr4eval&);
void fnVal(Expr4eval&);
void fnUnused(Expr4eval&);
void fnPageno(Expr4eval&);
void fnMonthConstant(Expr4eval&);

}  // namespace expr4
