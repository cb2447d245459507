/*
 * Sums the source rows of chosen units into decimal sums laid out like a target file, and finds
 * each unit's rows and item record. RowSums pairs each numeric target column with the numeric
 * source field of the same name. It adds records either field by field, or, when the digit reader
 * can lay the columns out, into 64-bit pending totals per row. Those totals settle into the
 * DecimalSums every kSafeAdds records and whenever a sum is read through at. UnitSet indexes unit
 * codes by list position, and the two scans walk the data and item files against it, returning the
 * units whose rows or items were wrong or missing.
 */
#include "app/totals/unit_sums.h"

#include "data/system/text_helpers.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

#include <algorithm>
#include <string_view>

namespace zemb {

namespace {

bool numeric(const Field4* f) { return f && (f->type() == 'N' || f->type() == 'F'); }

// The source field of the same name as target field j, when numeric.
int sourceTwin(Data4* source, int sourceFirst, Field4* target) {
  if (!source) return 0;
  for (int k = sourceFirst; k <= d4numFields(source); ++k) {
    Field4* f = d4fieldJ(source, k);
    // The first field whose trimmed name matches decides: if that twin is not numeric the result
    // is 0, even when a later field has the same name and is numeric.
    if (text::trim(f->name()) == text::trim(target->name())) return numeric(f) ? k : 0;
  }
  return 0;
}

std::string_view raw(Data4* data, int j) {
  Field4* f = d4fieldJ(data, j);
  return {f->ptr(), static_cast<std::size_t>(f->len())};
}

std::string codeOf(Data4* data) { return text::trim(std::string(raw(data, 1))); }

int scaleOf(Data4* source, int s, Field4* target) {
  const int from = s ? d4fieldJ(source, s)->decimals() : 0;
  // The sum keeps the larger of the source and target decimals, at most 18; a source with 2
  // decimals feeding a target with 4 sums at scale 4, and a column without a source takes the
  // target's decimals.
  return std::min(18, std::max(from, target->decimals()));
}

}  // namespace

RowSums::RowSums(Data4* source, int sourceFirst, Data4* target, int targetFirst, int rows)
    : source_(source), rows_(rows) {
  std::vector<int> scales;
  std::vector<dbf::DigitField> shapes;
  for (int j = targetFirst; j <= d4numFields(target); ++j) {
    Field4* t = d4fieldJ(target, j);
    if (!numeric(t)) continue;
    const int s = sourceTwin(source, sourceFirst, t);
    Field4* f = s ? d4fieldJ(source, s) : nullptr;
    const int scale = scaleOf(source, s, t);
    cols_.push_back({j, s, f ? f->offset() : 0, f ? FieldScale(f->len(), f->decimals(), scale) : FieldScale()});
    scales.push_back(scale);
    // A column without a source, or one read at fewer decimals than it has,
    // is not laid out (an empty field fits no lane).
    shapes.push_back(f && cols_.back().scale.direct() ? dbf::DigitField{f->offset(), f->len(), f->decimals()}
                                                      : dbf::DigitField{});
  }
  sums_.reserve(static_cast<std::size_t>(rows) * cols_.size());
  for (int r = 0; r < rows; ++r)
    for (int scale : scales) sums_.emplace_back(scale);

  if (source) digits_.describe(shapes, d4recWidth(source));
  // Without a digit layout, slot_, factor_, pending_, adds_ and missed_ stay empty, and addRecord
  // reads every column field by field.
  if (!digits_.enabled()) return;
  for (std::size_t c = 0; c < cols_.size(); ++c) {
    slot_.push_back(digits_.slotOf(static_cast<int>(c)));
    factor_.push_back(cols_[c].scale.factor());
    // A sourced column that got no slot in the layout is read by itself on every record; a column
    // without a source is never read.
    if (cols_[c].source && slot_.back() < 0) alone_.push_back(c);
  }
  pending_.assign(static_cast<std::size_t>(std::max(rows, 0)) * digits_.width(), 0);
  adds_.assign(static_cast<std::size_t>(std::max(rows, 0)), 0);
  missed_.assign(cols_.size(), 0);
}

void RowSums::addRecord(int r) { addRecord(r, d4record(static_cast<const Data4*>(source_))); }

void RowSums::addRecord(int r, const char* record) {
  if (r < 0 || r >= rows_) return;
  DecimalSum* row = &sums_[static_cast<std::size_t>(r) * cols_.size()];
  if (!digits_.enabled()) {
    for (std::size_t c = 0; c < cols_.size(); ++c)
      if (cols_[c].source) row[c].addScaled(cols_[c].scale.read(record + cols_[c].offset));
    return;
  }
  const std::size_t rowAt = static_cast<std::size_t>(r);
  // digits_.add returns how many columns it could not take from this record and puts their indices
  // in missed_; those are read and added one by one.
  const std::size_t missed = digits_.add(record, &pending_[rowAt * digits_.width()], missed_.data());
  for (std::size_t i = 0; i < missed; ++i) {
    const std::size_t c = static_cast<std::size_t>(missed_[i]);
    row[c].addScaled(cols_[c].scale.read(record + cols_[c].offset));
  }
  for (std::size_t c : alone_) row[c].addScaled(cols_[c].scale.read(record + cols_[c].offset));
  // After kSafeAdds records the row's pending totals are moved into its sums, before the 64-bit
  // totals could overflow.
  if (++adds_[rowAt] >= dbf::RecordDigits::kSafeAdds) settle(r);
}

void RowSums::settle(int r) {
  if (!digits_.enabled() || r < 0 || r >= rows_ || adds_[static_cast<std::size_t>(r)] == 0) return;
  std::int64_t* totals = &pending_[static_cast<std::size_t>(r) * digits_.width()];
  DecimalSum* row = &sums_[static_cast<std::size_t>(r) * cols_.size()];
  for (std::size_t c = 0; c < cols_.size(); ++c) {
    if (slot_[c] < 0) continue;
    std::int64_t& total = totals[slot_[c]];
    // Factor_ lifts a pending total to the sum's scale, multiplying in 128 bits: a total of 12345
    // from a 2-decimal field feeding a scale-4 sum adds 1234500.
    row[c].addScaled(static_cast<__int128>(total) * factor_[c]);
    total = 0;
  }
  adds_[static_cast<std::size_t>(r)] = 0;
}

bool RowSums::store(Data4* target, int r, std::string* problem) {
  for (std::size_t c = 0; c < cols_.size(); ++c) {
    Field4* f = d4fieldJ(target, cols_[c].target);
    // at settles the row first, so its pending totals are part of what is stored.
    if (!at(r, static_cast<int>(c)).store(*f)) {
      // For r == 2 this gives 第3行, then the field's trimmed name, then 栏; the first column that
      // does not fit stops the store.
      if (problem) *problem = "第" + std::to_string(r + 1) + "行" + text::trim(f->name()) + "栏";
      return false;
    }
  }
  return true;
}

ItemSums::ItemSums(Data4* source, int sourceFirst, Data4* target, int targetFirst) : source_(source) {
  for (int j = targetFirst; j <= d4numFields(target); ++j) {
    Field4* t = d4fieldJ(target, j);
    if (!numeric(t)) continue;
    const int s = sourceTwin(source, sourceFirst, t);
    cols_.push_back({j, s, DecimalSum(scaleOf(source, s, t))});
  }
}

void ItemSums::addRecord() {
  for (Column& c : cols_)
    if (c.source) c.sum.add(raw(source_, c.source));
}

bool ItemSums::store(Data4* target, std::string* problem) const {
  for (const Column& c : cols_) {
    Field4* f = d4fieldJ(target, c.target);
    if (!c.sum.store(*f)) {
      if (problem) *problem = text::trim(f->name());
      return false;
    }
  }
  return true;
}

const DecimalSum* ItemSums::sumOf(const std::string& field) const {
  for (const Column& c : cols_)
    if (c.source && text::trim(d4fieldJ(source_, c.source)->name()) == field) return &c.sum;
  return nullptr;
}

std::size_t UnitSet::slotOf(std::string_view code) const {
  // The slot count is a power of two, so masking the hash picks the start slot. Probing moves on
  // by one until it reaches a free slot or the slot holding this code.
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = std::hash<std::string_view>{}(code) & mask;
  while (slots_[at] != 0 && codes[static_cast<std::size_t>(slots_[at] - 1)] != code) at = (at + 1) & mask;
  return at;
}

void UnitSet::reserve(std::size_t n) {
  codes.reserve(n);
  takesPart.reserve(n);
  std::size_t room = 16;
  while (room < 2 * n) room *= 2;
  // The table never shrinks. When it grows, every known code is placed again, because a code's
  // slot depends on the mask.
  if (room <= slots_.size()) return;
  slots_.assign(room, 0);
  for (std::size_t i = 0; i < codes.size(); ++i) slots_[slotOf(codes[i])] = static_cast<int>(i) + 1;
}

int UnitSet::add(const std::string& code) {
  if (2 * (codes.size() + 1) > slots_.size()) reserve(std::max<std::size_t>(16, 2 * codes.size() + 1));
  const std::size_t at = slotOf(code);
  if (slots_[at] != 0) return slots_[at] - 1;
  codes.push_back(code);
  takesPart.push_back(0);
  slots_[at] = static_cast<int>(codes.size());
  return static_cast<int>(codes.size()) - 1;
}

int UnitSet::find(std::string_view code) const {
  if (slots_.empty()) return -1;
  const int i = slots_[slotOf(code)];
  return i - 1;
}

std::vector<std::string> scanUnitRows(Data4* data, const UnitSet& units, int rows,
                                      const std::function<void(int unit, int row, const char* record)>& visit) {
  std::vector<std::vector<char>> seen(units.codes.size());
  std::vector<char> repeated(units.codes.size(), 0);
  // Rows of one unit lie together: the last code found is tried first, and
  // then the unit after the last one found (units mostly follow in list
  // order) before the look-up.
  std::string lastRaw;
  int lastUnit = -1;
  std::size_t next = 0;
  const Field4* codeField = d4fieldJ(data, 1);
  const Field4* lnField = d4fieldJ(data, 2);
  // Without both fields no row is found: every unit taking part is incomplete.
  if (codeField && lnField) {
    const std::size_t codeAt = static_cast<std::size_t>(codeField->offset());
    const std::size_t codeLen = static_cast<std::size_t>(codeField->len());
    const std::size_t lnAt = static_cast<std::size_t>(lnField->offset());
    const std::size_t lnLen = static_cast<std::size_t>(lnField->len());
    // The records' bytes as they are read, none copied into the buffer. A
    // record that cannot be read ends the scan, and the units it leaves
    // short are named as incomplete.
    d4forEachRecord(data, [&](long, const char* record) {
      if (record[0] == '*') return;  // deleted
      const std::string_view code(record + codeAt, codeLen);
      if (code != lastRaw) {
        lastRaw.assign(code);
        const std::string_view trimmed = text::trimmedView(code);
        lastUnit = next < units.codes.size() && units.codes[next] == trimmed ? static_cast<int>(next) : units.find(trimmed);
        if (lastUnit >= 0) next = static_cast<std::size_t>(lastUnit) + 1;
      }
      if (lastUnit < 0 || !units.takesPart[static_cast<std::size_t>(lastUnit)]) return;
      const long ln = textToLong(std::string_view(record + lnAt, lnLen));
      // A record with an LN outside 1..rows is passed over and counts neither toward completeness
      // nor as a repeat.
      if (ln < 1 || ln > rows) return;
      auto& s = seen[static_cast<std::size_t>(lastUnit)];
      if (s.empty()) s.assign(static_cast<std::size_t>(rows), 0);
      // A second record with the same LN marks the unit as repeated; only the first one is
      // visited.
      if (s[static_cast<std::size_t>(ln - 1)]) {
        repeated[static_cast<std::size_t>(lastUnit)] = 1;
        return;
      }
      s[static_cast<std::size_t>(ln - 1)] = 1;
      visit(lastUnit, static_cast<int>(ln - 1), record);
    });
  }
  std::vector<std::string> problems;
  for (std::size_t u = 0; u < units.codes.size(); ++u) {
    if (!units.takesPart[u]) continue;
    const auto& s = seen[u];
    // A unit is complete only when every LN from 1 to rows was seen; a unit with no row at all has
    // an empty seen list and counts as incomplete.
    const bool complete = !s.empty() && std::find(s.begin(), s.end(), 0) == s.end();
    if (!complete || repeated[u]) problems.push_back(units.codes[u]);
  }
  return problems;
}

std::vector<std::string> scanUnitItems(Data4* items, const UnitSet& units, const std::function<void(int unit)>& visit) {
  std::vector<char> seen(units.codes.size(), 0);
  for (int rc = d4top(items); rc == 0; rc = d4skip(items, 1)) {
    if (d4deleted(items)) continue;
    const int u = units.find(codeOf(items));
    // Only a unit's first undeleted item record is visited; any further ones are skipped without
    // being reported.
    if (u < 0 || !units.takesPart[static_cast<std::size_t>(u)] || seen[static_cast<std::size_t>(u)]) continue;
    seen[static_cast<std::size_t>(u)] = 1;
    visit(u);
  }
  std::vector<std::string> missing;
  for (std::size_t u = 0; u < units.codes.size(); ++u)
    if (units.takesPart[u] && !seen[u]) missing.push_back(units.codes[u]);
  return missing;
}

QString unitListText(const std::vector<std::string>& codes) {
  QStringList shown;
  for (std::size_t i = 0; i < codes.size() && i < 10; ++i) shown << text::decode(codes[i]);
  QString out = shown.join(QStringLiteral(","));
  // Twelve codes show the first ten, followed by 等12个单位.
  if (codes.size() > 10) out += QStringLiteral("等%1个单位").arg(codes.size());
  return out;
}

}  // namespace zemb
