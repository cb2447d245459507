// The formula engine as the table engine's evaluator of index keys and filters.
#include "data/formula/expr4_tag_engine.h"

#include "data/formula/expr4.h"
#include "data/formula/expr4_internal.h"
#include "data/formula/error4.h"
#include "platform/dbf/data4.h"
#include "platform/dbf/field4.h"
#include "platform/dbf/codes.h"
#include "platform/dbf/key_evaluator.h"

namespace {

// The keys and filters of a record being written are computed even while an
// earlier, unrelated failure (a value refused by its field) is still pending:
// the engine evaluates nothing then, and the record would get a blank key or
// fail its filter and drop out of the order its unit is found by. The pending
// failure is put aside while the tag's expression runs and comes back after,
// unless the expression raised a failure of its own.
class PendingErrorAside {
 public:
  explicit PendingErrorAside(Code4* code) : code_(code), pending_(code ? code->errorCode : 0) {
    if (code_ && pending_ < 0) code_->errorCode = 0;
  }
  ~PendingErrorAside() {
    if (code_ && code_->errorCode == 0) code_->errorCode = pending_;
  }
  PendingErrorAside(const PendingErrorAside&) = delete;
  PendingErrorAside& operator=(const PendingErrorAside&) = delete;

 private:
  Code4* code_;
  int pending_;
};

class FormulaKey final : public dbf::KeyEvaluator {
 public:
  explicit FormulaKey(Expr4Ptr e) : expr_(std::move(e)) {}
  char type() const override {
    switch (expr4resultType(expr_.get())) {
      case 'N':
      case 'n': return 'N';
      case 'D':
      case 'd': return 'D';
      case 'L': return 'L';
      default: return 'C';
    }
  }
  int length() const override { return expr4keyLength(expr_.get()); }
  int evaluate(std::string& key) override {
    PendingErrorAside aside(expr_->codeBase);
    char* p = nullptr;
    int len = expr4keyValue(expr_.get(), &p);
    if (len < 0) return dbf::kErrKey;
    key.assign(p, static_cast<std::size_t>(len));
    return len;
  }
  // A key that is one text field alone is that field's bytes.
  std::vector<std::pair<int, int>> recordSpans() const override {
    const Expr4& e = *expr_;
    if (e.steps.size() != 1 || !e.steps[0].field || e.type != 'C' || e.hasTrim) return {};
    const Field4& f = *e.steps[0].field;
    if (f.type() != 'C' || f.len() != e.len || expr4keyLength(expr_.get()) != f.len()) return {};
    return {{f.offset(), f.len()}};
  }

 private:
  Expr4Ptr expr_;
};

class FormulaFilter final : public dbf::FilterEvaluator {
 public:
  explicit FormulaFilter(Expr4Ptr e) : expr_(std::move(e)) {}
  int evaluate() override {
    PendingErrorAside aside(expr_->codeBase);
    int v = expr4true(expr_.get());
    return v < 0 ? v : (v > 0 ? 1 : 0);
  }

 private:
  Expr4Ptr expr_;
};

class FormulaEngine final : public dbf::ExpressionEngine {
 public:
  std::unique_ptr<dbf::KeyEvaluator> compileKey(Data4& data, std::string_view text) override {
    Expr4Ptr e(expr4parseLow(&data, text));
    if (!e) return nullptr;
    return std::make_unique<FormulaKey>(std::move(e));
  }
  std::unique_ptr<dbf::FilterEvaluator> compileFilter(Data4& data, std::string_view text) override {
    Expr4Ptr e(expr4parseLow(&data, text));
    if (!e) return nullptr;
    // A filter must be a logical expression; anything else (an assignment
    // above all) is refused before it could ever run.
    if (expr4resultType(e.get()) != 'L') {
      error4show(d4code(&data), -950, "expr4true()", "Expecting logical result.");
      return nullptr;
    }
    return std::make_unique<FormulaFilter>(std::move(e));
  }
};

}  // namespace

dbf::ExpressionEngine& formulaExpressionEngine() {
  static FormulaEngine engine;
  return engine;
}

void installFormulaEngine() {
  dbf::setExpressionEngine(&formulaExpressionEngine());
  error4install();
}
