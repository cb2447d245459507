// Running a compiled expression: each step writes its result at its position
// in a work buffer that belongs to this evaluation alone, and the value stack
// lives on the evaluating call's frame.
#include "data/kernel/cell_range.h"
#include "data/formula/error4.h"
#include "data/formula/expr4_internal.h"
#include "data/formula/date4.h"
#include "platform/dbf/code4.h"

#include <bit>
#include <memory>

void Expr4eval::fail(int code, const char* detail, const char* detail2) {
  if (error != 0) return;
  error = code;
  error4show(expr->codeBase, code, expr->source.c_str(), detail, detail2);
}

std::string expr4::orderedKey(double value) {
  if (value == 0) value = 0;  // negative zero sorts with zero
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  bits = (bits >> 63) ? ~bits : bits ^ (std::uint64_t{1} << 63);
  std::string key(8, '\0');
  for (int i = 0; i < 8; ++i) key[i] = static_cast<char>(bits >> (56 - 8 * i));
  return key;
}

namespace {

// Small expressions evaluate in a buffer on the stack.
constexpr int localBuffer = 512;

int run(Expr4* e, Expr4slot& result) {
  if (!e || !e->codeBase || e->codeBase->errorCode < 0) return -1;
  char local[localBuffer];
  std::unique_ptr<char[]> heap;
  Expr4eval ev;
  ev.expr = e;
  if (e->workLen <= localBuffer) {
    ev.buf = local;
  } else {
    heap.reset(new char[e->workLen]);
    ev.buf = heap.get();
  }
  std::memset(ev.buf, 0, static_cast<std::size_t>(e->workLen));
  for (const Expr4step& s : e->steps) {
    ev.step = &s;
    s.routine(ev);
    if (ev.error != 0) return -1;
  }
  result = ev.stack[0];
  // The value is copied out of this evaluation's buffer into the expression.
  if (!result.range) {
    e->result.assign(result.ptr, static_cast<std::size_t>(e->len));
    result.ptr = e->result.data();
  }
  return e->len;
}

}  // namespace

int expr4evaluate(Expr4* e, char** out) {
  Expr4slot r;
  int len = run(e, r);
  if (len < 0) return -1;
  if (out) *out = r.range ? reinterpret_cast<char*>(r.range) : r.ptr;
  return len;
}

int expr4true(Expr4* e) {
  if (!e) return -1;
  if (e->type != 'L') {
    // Checked before anything runs, so that an assignment given as a check
    // or filter writes nothing.
    return error4show(e->codeBase, -950, "expr4true()", "Expecting logical result.");
  }
  Expr4slot r;
  if (run(e, r) < 0) return e->codeBase && e->codeBase->errorCode < 0 ? e->codeBase->errorCode : -1;
  return getInt(r.ptr) != 0 ? 1 : 0;
}

int expr4keyValue(Expr4* e, char** key) {
  Expr4slot r;
  if (run(e, r) < 0) return -1;
  std::string& k = e->key;
  switch (e->type) {
    case 'D': k = expr4::orderedKey(date4days(std::string_view(r.ptr, 8))); break;
    case 'N': k = expr4::orderedKey(expr4::leadingNumber(std::string_view(r.ptr, e->len))); break;
    case 'n':
    case 'd': k = expr4::orderedKey(getDouble(r.ptr)); break;
    case 'L': k.assign(1, getInt(r.ptr) == 1 ? 'T' : 'F'); break;
    case 'A':
      if (r.range) {
        k = r.range->refText;
        break;
      }
      [[fallthrough]];
    default:
      k.assign(r.ptr, static_cast<std::size_t>(e->len));
      if (e->hasTrim)
        for (std::size_t i = k.size(); i > 0 && k[i - 1] == 0; --i) k[i - 1] = ' ';
      break;
  }
  int len = static_cast<int>(k.size());
  k.push_back('\0');
  if (key) *key = k.data();
  return len;
}
