#pragma once
// The formula engine: report formulas (calculations such as "L3 = L1 + L2",
// checks such as "L5 == L1 + L2 + L3", references into other tables and
// units) and the key and filter expressions of index tags all compile into an
// Expr4 against one open data file and are evaluated here.
//
// Compile errors are reported through error4show when the settings object
// reports expression errors; while the settings object holds a negative error
// code every compile and evaluation refuses at once.
//
// Every evaluation keeps its values in storage of its own, so an evaluation
// started while another runs (an index key computed while a formula writes a
// block) never disturbs the outer one.
#include <memory>
#include <string_view>

class Data4;
struct Expr4;

// Compiles source against data; nullptr on failure (reported as above).
Expr4* expr4parseLow(Data4* data, const char* source);
Expr4* expr4parseLow(Data4* data, std::string_view source);
// Frees an expression; nullptr is allowed.
void expr4release(Expr4* expr);

// Result type letter: C text, N numeric field text, D date field text,
// L logical, n number, d day number, A cell range.
char expr4resultType(const Expr4* expr);
int expr4resultLength(const Expr4* expr);
// 8 for D, N and n, 1 for L, else the result length.
int expr4keyLength(const Expr4* expr);
// The source text, or "" for nullptr.
const char* expr4sourceText(const Expr4* expr);
// The data file the expression was compiled against.
Data4* expr4data(const Expr4* expr);

// 1 for "H<digits>", 3 for "H<digits>L<digits>", 2 for "L<digits>", else 0.
int cellRefKind(std::string_view text);

// Evaluates; returns the result length and points *result at the value
// (kept by the expression until its next evaluation; for a cell range result
// a cellRange*). -1 when the evaluation was refused or failed.
int expr4evaluate(Expr4* expr, char** result);
// 1 true, 0 false for a logical expression; a negative code when it failed
// (never read as true). A non-logical expression is refused with -950
// before anything is evaluated, so an assignment used as a check writes
// nothing.
int expr4true(Expr4* expr);
// Evaluates into index-key form (numbers and dates as 8 ordered bytes,
// logicals "T"/"F", texts as they are) followed by a NUL, kept by the
// expression; returns the key length, -1 on failure.
int expr4keyValue(Expr4* expr, char** key);

struct Expr4Deleter {
  void operator()(Expr4* e) const { expr4release(e); }
};
using Expr4Ptr = std::unique_ptr<Expr4, Expr4Deleter>;
