/*
 * Rebuilds, from an accepted package's bytes and the master installation, what each changed file
 * of the copied installation must hold, then checks the installation against it. readImage parses
 * the image's trailer and member directory, and readTable turns a DBF file into columns plus rows
 * of raw field bytes and numbers. An Oracle built from a Receipt fills its expected map by
 * standard() or direct(), replaying the recorded answers in the order the rules ask them.
 * compare() then checks the question count, each expected table cell by cell through holds(), and
 * every other file byte for byte.
 */
#include "fuzz/receive_oracle.h"

#include "fuzz/fuzz_support.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/number_text.h"
#include "platform/text/gb2312.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace fuzzing {

namespace {

namespace fs = std::filesystem;

// ---- the package image, read from its bytes ----

struct Entry {
  // Code, year, period and name are NUL-cut text; offset and length place the member's bytes
  // inside the image.
  std::string code, year, period, name;
  std::int32_t offset = 0, length = 0;
};

struct Image {
  std::string kind;
  std::string unitCode;  // the sender's, as its slot holds it
  std::vector<Entry> entries;
};

// substr clamps the width at the end of bytes, so a field running past the end comes back shorter;
// the result stops at the first NUL.
std::string textAt(const std::string& bytes, std::size_t at, std::size_t width) {
  const std::string field = bytes.substr(at, width);
  return field.substr(0, field.find('\0'));
}

std::int32_t intAt(const std::string& bytes, std::size_t at, int width) {
  std::uint32_t v = 0;
  // Little-endian: the last byte is shifted in first, so the byte at at ends up lowest.
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  // Width 2 is sign-extended through int16: bytes FF FF give -1 and 01 00 give 1.
  return width == 2 ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
}

// Trailer: the last 423 bytes (kind 256, count int16, version, unit code 10,
// ...); before it count entries of 76 bytes (code 7, year 5, period 3, name
// 12, offset, length, table name 41).
Image readImage(const std::string& bytes) {
  // The trailer alone takes 423 bytes, so a shorter image has no trailer to read.
  FUZZ_CHECK(bytes.size() >= 423);
  const std::size_t trailer = bytes.size() - 423;
  Image image;
  image.kind = textAt(bytes, trailer, 256);
  image.unitCode = textAt(bytes, trailer + 260, 10);
  const int count = intAt(bytes, trailer + 256, 2);
  // A zero or negative count fails here, as does a directory that would start before the image
  // does; for a 1000-byte image the trailer starts at 577, and a count of 2 puts the directory at
  // 425.
  FUZZ_CHECK(count >= 1 && static_cast<std::size_t>(count) * 76 <= trailer);
  const std::size_t directory = trailer - static_cast<std::size_t>(count) * 76;
  for (int i = 0; i < count; ++i) {
    const std::size_t at = directory + static_cast<std::size_t>(i) * 76;
    Entry e{textAt(bytes, at, 7), textAt(bytes, at + 7, 5), textAt(bytes, at + 12, 3),
            textAt(bytes, at + 15, 12), intAt(bytes, at + 27, 4), intAt(bytes, at + 31, 4)};
    // Every member must lie wholly before the directory, so member() can cut its bytes out of the
    // image without passing the end.
    FUZZ_CHECK(e.offset >= 0 && e.length >= 0 && static_cast<std::size_t>(e.offset) + e.length <= directory);
    image.entries.push_back(e);
  }
  return image;
}

// ---- tables as the engine reads them ----

struct Col {
  std::string name;
  char type = 'C';
  int len = 0, dec = 0;
  bool operator==(const Col&) const = default;
};

// raw and number run parallel to Table::cols, one entry per field.
struct Row {
  bool deleted = false;
  std::vector<std::string> raw;  // each field's bytes
  std::vector<double> number;    // each field read as a number
};

struct Table {
  std::vector<Col> cols;
  std::vector<Row> rows;
};

std::optional<Table> readTable(const std::string& path) {
  Code4 settings;
  settings.errOpen = 0;
  settings.errOff = 1;
  settings.readOnly = 1;
  settings.autoOpen = 0;
  Data4* d = d4open(settings, path.c_str());
  // A file that d4open cannot open gives nullopt; callers decide whether that is allowed.
  if (!d) return std::nullopt;
  Table t;
  for (int j = 1; j <= d4numFields(d); ++j) {
    Field4* f = d4fieldJ(d, j);
    t.cols.push_back({f->name(), f->type(), f->len(), f->decimals()});
  }
  int rc = d4top(d);
  // Deleted records are read too, in record order, with their mark kept.
  for (; rc == 0; rc = d4skip(d, 1)) {
    Row r;
    r.deleted = d4deleted(d) != 0;
    for (int j = 1; j <= d4numFields(d); ++j) {
      r.raw.push_back(d4fieldJ(d, j)->str());
      r.number.push_back(d4fieldJ(d, j)->getDouble());
    }
    t.rows.push_back(std::move(r));
  }
  // An empty table may report r4bof from d4top; any other stop before r4eof means a record could
  // not be read.
  FUZZ_CHECK(rc == r4eof || (rc == r4bof && t.rows.empty()));  // every record reads
  // The walk must see as many records as the header counts.
  FUZZ_CHECK(static_cast<long>(t.rows.size()) == d4recCount(d));
  d4close(d);
  return t;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 128) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool sameName(const std::string& a, const std::string& b) { return upper(text::trim(a)) == upper(text::trim(b)); }

// Index of the first column with the name, trimmed and case folded, or -1 when none has it.
int colOf(const Table& t, const std::string& name) {
  for (std::size_t j = 0; j < t.cols.size(); ++j)
    if (sameName(t.cols[j].name, name)) return static_cast<int>(j);
  return -1;
}

bool isNumber(char type) { return type == 'N' || type == 'F'; }
// An empty string counts as blank as well.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// ---- what a field of a written row must hold ----

struct Cell {
  // bytes must match exactly, empty must be all spaces, text is compared after padding or cutting
  // to the width, and number within half of the column's last decimal step.
  enum Kind { bytes, empty, text, number } kind = empty;
  std::string s;  // bytes: the field's exact bytes; text: the text assigned
  double v = 0;   // number: the value assigned
};

// A text assigned to a field of the column.
Cell assigned(const Col& to, const std::string& value) {
  if (!isNumber(to.type)) return {Cell::text, value, 0};
  // The text is trimmed before parsing; " 12.5 " gives the number 12.5, while "abc" or all spaces
  // leave the field blank.
  const auto v = dbf::parseNumber(text::trim(value));
  if (blank(value) || !v) return {Cell::empty, {}, 0};
  return {Cell::number, {}, *v};
}

// A member field's value carried into a field of the column.
Cell carried(const Col& to, const Col& from, const std::string& raw, double number) {
  if (isNumber(to.type) && isNumber(from.type)) {
    if (blank(raw)) return {Cell::empty, {}, 0};
    // Numbers moved between columns of the same width and decimals keep their exact bytes;
    // otherwise only the value must survive, so "      1.23" from N(10,2) into N(12,3) is checked
    // as 1.23. Any other pair of types is treated as the raw bytes assigned as text.
    if (to.len == from.len && to.dec == from.dec) return {Cell::bytes, raw, 0};
    return {Cell::number, {}, number};
  }
  return assigned(to, raw);
}

bool holds(const Col& c, const Cell& e, const std::string& actual, double actualNumber) {
  switch (e.kind) {
    case Cell::bytes:
      return actual == e.s;
    case Cell::empty:
      return blank(actual);
    case Cell::text: {
      // Left-aligned and cut at the width (one byte less where the cut would
      // split a double-byte character).
      const std::size_t n = std::min(e.s.size(), static_cast<std::size_t>(c.len));
      // For "ABCDE" into width 4, n is 4 and padded(4) is "ABCD"; padded(3), "ABC ", is also
      // accepted. "AB" into width 4 must read "AB  ".
      auto padded = [&](std::size_t k) { return e.s.substr(0, k) + std::string(static_cast<std::size_t>(c.len) - k, ' '); };
      return actual == padded(n) || (e.s.size() > n && n > 0 && actual == padded(n - 1));
    }
    case Cell::number: {
      if (blank(actual)) return false;
      const double step = std::pow(10.0, -c.dec);
      // With 2 decimals the step is 0.01, so 1.234 written into N(10,2) passes as 1.23; the tiny
      // relative term absorbs rounding on large values.
      return std::fabs(actualNumber - e.v) <= step / 2 * (1 + 1e-9) + std::fabs(e.v) * 1e-12;
    }
  }
  // Only reached by a Kind value outside the four listed.
  return false;
}

struct Expected {
  bool deleted = false;
  std::vector<Cell> cells;
};

// The row kept as the master holds it: its deleted mark and every field's exact bytes.
Expected asItWas(const Row& r) {
  Expected e{r.deleted, {}};
  for (const std::string& raw : r.raw) e.cells.push_back({Cell::bytes, raw, 0});
  return e;
}

struct ExpectedTable {
  std::vector<Col> cols;
  std::vector<Expected> rows;
};

// The first field, trimmed, must equal the code; a row with no fields never matches.
bool ofUnit(const Row& r, const std::string& code) { return !r.raw.empty() && text::trim(r.raw[0]) == code; }

// The member's unmarked rows in the target's columns: field 1 the unit
// code, every other field from the member field of its name (the last one
// of that name for a standard package, whose member fields are assigned in
// order; the first for a direct-report one).
std::vector<Expected> memberRows(const std::vector<Col>& target, const Table& member, const std::string& code,
                                 bool firstOfName) {
  // from[j] is the member column for target column j; column 0 stays -1 because the unit code
  // fills it. Without firstOfName a later column of the same name overwrites an earlier match.
  std::vector<int> from(target.size(), -1);
  for (std::size_t j = 1; j < target.size(); ++j)
    for (std::size_t k = 0; k < member.cols.size(); ++k)
      if (sameName(target[j].name, member.cols[k].name) && (from[j] < 0 || !firstOfName)) from[j] = static_cast<int>(k);
  std::vector<Expected> out;
  for (const Row& r : member.rows) {
    // Rows marked deleted in the member are not carried.
    if (r.deleted) continue;
    Expected e;
    e.cells.push_back(assigned(target[0], code));
    for (std::size_t j = 1; j < target.size(); ++j) {
      const int k = from[j];
      // A target column that no member column names is expected blank.
      e.cells.push_back(k < 0 ? Cell{Cell::empty, {}, 0}
                              : carried(target[j], member.cols[static_cast<std::size_t>(k)],
                                        r.raw[static_cast<std::size_t>(k)], r.number[static_cast<std::size_t>(k)]));
    }
    out.push_back(std::move(e));
  }
  return out;
}

// A row appended to a register or unit list: the values assigned in order
// to the fields they name ("#n": field n).
Expected appendedRow(const Table& t, const std::vector<std::pair<std::string, std::string>>& values) {
  Expected e;
  e.cells.assign(t.cols.size(), Cell{Cell::empty, {}, 0});
  for (const auto& [name, value] : values) {
    // "#n" means index n-1; names not found and indices out of range are skipped. A later value
    // for the same field replaces an earlier one, so "#1" to "#3" override what the unit row gave.
    const int j = name[0] == '#' ? std::stoi(name.substr(1)) - 1 : colOf(t, name);
    if (j >= 0 && j < static_cast<int>(t.cols.size())) e.cells[static_cast<std::size_t>(j)] = assigned(t.cols[static_cast<std::size_t>(j)], value);
  }
  return e;
}

// GB2312 bytes of the text, or an empty string when it cannot be encoded.
std::string gb(const char* utf8) { return text::encode(QString::fromUtf8(utf8)).value_or(std::string()); }

// ---- the receive, by the rules ----

struct Oracle {
  const Receipt& r;
  const std::string& image;
  Image pkg;
  std::map<std::string, ExpectedTable> expected;  // path below the installation -> rows
  // Questions the rules have asked; compare() requires this to equal the window's count.
  int questions = 0;
  std::string code;  // the unit code the rows are received under

  // pkg is parsed first because member() and every rule read its entries; r and image refer into
  // the receipt, which must outlive the Oracle.
  explicit Oracle(const Receipt& receipt) : r(receipt), image(receipt.image), pkg(readImage(receipt.image)) {
    // The code typed, or else the package's as the unit-code edit shows it
    // (nine characters at most), trimmed.
    code = receipt.typedCode;
    if (code.empty())
      code = text::trim(text::encode(text::decode(text::trim(pkg.unitCode)).left(9)).value_or(std::string()));
  }

  std::optional<Table> master(const std::string& rel) const { return readTable(r.masterDir + "/" + rel); }
  bool inMaster(const std::string& rel) const { return fs::is_regular_file(r.masterDir + "/" + rel); }

  // The member of entry i, read through a file of its bytes.
  Table member(std::size_t i) const {
    const Entry& e = pkg.entries[i];
    // Each member's bytes go to a file in a fresh directory so readTable can open them like any
    // table.
    const std::string path = freshDirectory("receive-oracle") + "/MEMBER.DBF";
    FUZZ_CHECK(writeFile(path, std::string_view(image).substr(static_cast<std::size_t>(e.offset),
                                                              static_cast<std::size_t>(e.length))));
    auto t = readTable(path);
    FUZZ_CHECK(t.has_value());  // an accepted package's members read
    return *t;
  }

  bool chosen(const Entry& e) const {
    // With chosenOnly set, an entry matching an unmarked content row by code, year and period is
    // skipped; entries matching a marked row, or no row, are received.
    if (!r.chosenOnly) return true;
    for (const ContentRow& c : r.contents)
      if (!c.marked && c.code == e.code && c.year == e.year && c.period == e.period) return false;
    return true;
  }

  // Answers are consumed in ask order, each call taking the next index.
  bool ask() { return r.answer(questions++); }

  // A path below the installation spelt as the master spells it (letter
  // case aside), where it exists there.
  std::string spelt(const std::string& rel) const {
    fs::path at = r.masterDir, out;
    for (const auto& part : fs::path(rel)) {
      fs::path name = part;
      // A component missing under its exact name takes the spelling of a directory entry that
      // matches it case folded, so "2002/c10101/01/mdata.dbf" becomes "2002/C10101/01/MDATA.DBF";
      // components absent from the master stay as given.
      if (!fs::exists(at / part) && fs::is_directory(at))
        for (const auto& e : fs::directory_iterator(at))
          if (upper(e.path().filename().string()) == upper(part.string())) name = e.path().filename();
      at /= name;
      out /= name;
    }
    return out.string();
  }

  std::string periodDir(const Entry& e) const { return spelt(e.year + "/" + e.code + "/" + e.period); }

  ExpectedTable& table(const std::string& rel) {
    auto it = expected.find(rel);
    // Later calls return the same entry, so appended rows and changed cells build up; the first
    // call needs the file in the master.
    if (it != expected.end()) return it->second;
    const auto t = master(rel);
    FUZZ_CHECK(t.has_value());
    ExpectedTable x{t->cols, {}};
    for (const Row& row : t->rows) x.rows.push_back(asItWas(row));
    return expected[rel] = x;
  }

  // The unit's rows of a period file replaced where its first row stood.
  void replaceUnitRows(const std::string& rel, const Table& m) {
    // Starts again from the master, not from expected, so a later member for the same file
    // replaces what an earlier one set.
    const auto old = master(rel);
    FUZZ_CHECK(old.has_value());
    ExpectedTable x{old->cols, {}};
    const std::vector<Expected> fresh = memberRows(old->cols, m, code, false);
    bool placed = false;
    for (const Row& row : old->rows) {
      // The first row of the unit takes all the fresh rows and its other rows are dropped; with
      // master rows 100000001, 100000001, 100000002, 100000002 and code 100000002, the result is
      // the two 100000001 rows followed by the member's rows.
      if (!ofUnit(row, code)) {
        x.rows.push_back(asItWas(row));
      } else if (!placed) {
        x.rows.insert(x.rows.end(), fresh.begin(), fresh.end());
        placed = true;
      }
    }
    // A unit with no rows in the file gets its fresh rows at the end.
    if (!placed) x.rows.insert(x.rows.end(), fresh.begin(), fresh.end());
    expected[rel] = x;
  }

  // The register checks of a standard data member; false when it is skipped.
  bool senderTaken(const Entry& e, bool comp, std::map<std::string, bool>& registered) {
    const std::string reg = e.year + (comp ? "/MLIST.DBF" : "/SLIST.DBF");
    if (!inMaster(reg)) return false;
    // The register is checked at most once per package; registered remembers it was handled.
    if (!registered[reg]) {
      const auto t = master(reg);
      FUZZ_CHECK(t.has_value());
      bool there = false;
      for (const Row& row : t->rows) there = there || ofUnit(row, code);
      if (!there) {
        // Answer "no" to adding the unit to the register and the data member is not received.
        if (!ask()) return false;
        std::vector<std::pair<std::string, std::string>> values;
        if (!comp) {
          // The sender's own register row (the package's second member).
          if (pkg.entries.size() < 2) return false;
          const Entry& u = pkg.entries[1];
          const std::string path = freshDirectory("receive-oracle") + "/UNITA.DBF";
          FUZZ_CHECK(writeFile(path, std::string_view(image).substr(static_cast<std::size_t>(u.offset),
                                                                    static_cast<std::size_t>(u.length))));
          const auto unitA = readTable(path);
          if (!unitA || unitA->rows.empty()) return false;
          for (std::size_t k = 0; k < unitA->cols.size(); ++k)
            values.emplace_back(unitA->cols[k].name, unitA->rows[0].raw[k]);
        }
        values.insert(values.end(), {{"#1", code}, {"#2", r.name}, {"#3", r.name}});
        ExpectedTable& x = table(reg);
        x.rows.push_back(appendedRow(*t, values));
      }
      registered[reg] = true;
    }
    // Then the period's selection list, which must exist in the master.
    const std::string list = periodDir(e) + (comp ? "/MSELE.DBF" : "/SSELE.DBF");
    if (!inMaster(list)) return false;
    const auto t = master(list);
    FUZZ_CHECK(t.has_value());
    bool there = false;
    for (const Row& row : t->rows) there = there || ofUnit(row, code);
    if (there) {
      // A comprehensive unit already listed gets STAT "2" on each of its rows; a base list is left
      // as it was.
      if (comp) {
        ExpectedTable& x = table(list);
        const int stat = colOf(*t, "STAT");
        for (std::size_t i = 0; i < t->rows.size(); ++i)
          if (ofUnit(t->rows[i], code) && stat >= 0)
            x.rows[i].cells[static_cast<std::size_t>(stat)] = assigned(t->cols[static_cast<std::size_t>(stat)], "2");
      }
      return true;
    }
    // The next question decides whether the unit is added to the selection list.
    if (!ask()) return false;
    ExpectedTable& x = table(list);
    x.rows.push_back(comp ? appendedRow(*t, {{"MA01", code}, {"MA02", r.name}, {"HZ", "1"}, {"STAT", "2"}})
                          : appendedRow(*t, {{"SA01", code}, {"SA02", r.name}, {"STAT", "2"}}));
    return true;
  }

  void standard() {
    // A base collect package carries the table list and the unit list first, so its data members
    // start at index 2; others start at 1, after the table list.
    const bool baseCollect = pkg.kind == gb("基层采集数据包");
    FUZZ_CHECK(baseCollect || pkg.kind == gb("标准数据包") || pkg.kind == gb("综合采集数据包"));
    const std::string data = baseCollect ? "SDATA.DBF" : "MDATA.DBF";
    const std::string twin = baseCollect ? "SDATA1.DBF" : "MDATA1.DBF";
    std::map<std::string, bool> registered;
    for (std::size_t i = baseCollect ? 2 : 1; i < pkg.entries.size(); ++i) {
      const Entry& e = pkg.entries[i];
      if (!chosen(e)) continue;
      const std::string name = upper(e.name);
      FUZZ_CHECK(name == data || name == twin);
      const std::string rel = spelt(periodDir(e) + "/" + name);
      FUZZ_CHECK(inMaster(rel));
      const Table m = member(i);
      // Only the data member passes the register checks; an item member is always received, and a
      // refused data member leaves its file as in the master.
      if (name == data && !senderTaken(e, !baseCollect, registered)) continue;
      replaceUnitRows(rel, m);
    }
  }

  void direct() {
    // Window 1 is the base direct receiver, 2 the comprehensive one.
    const bool comp = r.window == 2;
    FUZZ_CHECK(pkg.kind == gb(comp ? "综合直报数据包" : "直报数据包"));
    FUZZ_CHECK(code.size() <= 9);  // PARENT holds the code whole
    const std::string store = comp ? "MDC.DBF" : "SDC.DBF";
    const std::string twin = comp ? "MDC1.DBF" : "SDC1.DBF";
    // Per store: the rows of other units and the unit's rows.
    std::map<std::string, std::pair<ExpectedTable, std::vector<Expected>>> stores;
    // A store's expected rows begin as the master's rows of other units, dropping deleted rows and
    // every row of the code; the unit's rows are held apart and placed after them.
    auto start = [&](const std::string& rel, std::vector<Col> cols, const std::vector<Row>& rows) {
      ExpectedTable x{std::move(cols), {}};
      for (const Row& row : rows)
        if (!row.deleted && !ofUnit(row, code)) x.rows.push_back(asItWas(row));
      stores[rel] = {x, {}};
    };
    for (std::size_t i = 1; i < pkg.entries.size(); ++i) {
      const Entry& e = pkg.entries[i];
      if (!chosen(e)) continue;
      const std::string name = upper(e.name);
      FUZZ_CHECK(name == store || name == twin);
      const std::string rel = spelt(periodDir(e) + "/" + name);
      const Table m = member(i);
      if (!stores.count(rel)) {
        if (inMaster(rel)) {
          start(rel, master(rel)->cols, master(rel)->rows);
        } else if (name == twin) {
          // An item member with no store file in the master and none started is not received.
          continue;
        } else {
          // A new store: PARENT, the register less the full name, the data
          // file less its unit code; its twin from the item file.
          const auto reg = master(e.year + (comp ? "/MLIST.DBF" : "/SLIST.DBF"));
          const auto data = master(periodDir(e) + (comp ? "/MDATA.DBF" : "/SDATA.DBF"));
          FUZZ_CHECK(reg && data);
          std::vector<Col> cols{{"PARENT", 'C', 9, 0}};
          for (const Col& c : reg->cols)
            if (!sameName(c.name, comp ? "MA03" : "SA03")) cols.push_back(c);
          cols.insert(cols.end(), data->cols.begin() + 1, data->cols.end());
          start(rel, cols, {});
          const std::string twinRel = periodDir(e) + "/" + twin;
          const auto items = master(periodDir(e) + (comp ? "/MDATA1.DBF" : "/SDATA1.DBF"));
          // The twin is started only when the item file has a column besides the unit code and no
          // twin exists yet.
          if (items && items->cols.size() > 1 && !inMaster(twinRel)) {
            std::vector<Col> twinCols{{"PARENT", 'C', 9, 0}};
            twinCols.insert(twinCols.end(), items->cols.begin(), items->cols.end());
            start(twinRel, twinCols, {});
          }
        }
      }
      auto& [others, unit] = stores[rel];
      // PARENT takes the code and the member's own first field is not carried; a later member for
      // the same store replaces these rows.
      unit = memberRows(others.cols, m, code, true);
    }
    for (auto& [rel, s] : stores) {
      ExpectedTable x = s.first;
      x.rows.insert(x.rows.end(), s.second.begin(), s.second.end());
      expected[rel] = x;
    }
  }

  void compare() {
    FUZZ_CHECK(questions == r.questionsAsked);
    const std::string temp = r.year + "/TEMP/";
    auto files = [&](const std::string& dir) {
      auto all = snapshot(dir);
      // Work files under TEMP are left out on both sides.
      std::erase_if(all, [&](const auto& f) { return f.first.rfind(temp, 0) == 0; });
      return all;
    };
    const auto before = files(r.masterDir);
    const auto after = files(r.installDir);
    // No file of the master may go missing.
    for (const auto& [path, bytes] : before) FUZZ_CHECK(after.count(path));
    for (const auto& [path, bytes] : after) {
      const auto x = expected.find(path);
      if (x == expected.end()) {
        const auto old = before.find(path);
        // A file the rules do not name must already exist and be unchanged, so any unexpected new
        // file fails here.
        FUZZ_CHECK(old != before.end() && old->second == bytes);  // a file the rules leave alone
        continue;
      }
      const auto now = readTable(r.installDir + "/" + path);
      FUZZ_CHECK(now.has_value());
      // Columns must agree in name, type, width and decimals, in order.
      FUZZ_CHECK(now->cols == x->second.cols);
      if (now->rows.size() != x->second.rows.size())
        std::fprintf(stderr, "receive: %s holds %zu rows, the rules give %zu\n", path.c_str(), now->rows.size(),
                     x->second.rows.size());
      FUZZ_CHECK(now->rows.size() == x->second.rows.size());
      for (std::size_t i = 0; i < now->rows.size(); ++i) {
        const Row& got = now->rows[i];
        const Expected& want = x->second.rows[i];
        FUZZ_CHECK(got.deleted == want.deleted);
        for (std::size_t j = 0; j < now->cols.size(); ++j) {
          if (holds(now->cols[j], want.cells[j], got.raw[j], got.number[j])) continue;
          std::fprintf(stderr, "receive: %s row %zu field %s holds '%s', the rules give '%s' (%g)\n", path.c_str(),
                       i + 1, now->cols[j].name.c_str(), got.raw[j].c_str(), want.cells[j].s.c_str(), want.cells[j].v);
          // Negating a string literal gives false, so reaching this line after the report always
          // fails the check.
          FUZZ_CHECK(!"a received row as the rules give it");
        }
      }
    }
    // Each expected file, new stores included, must exist after the receive.
    for (const auto& [path, x] : expected) FUZZ_CHECK(after.count(path));
  }
};

}  // namespace

void checkAccepted(const Receipt& receipt) {
  // standard or direct fills expected before compare reads it, so the order of these calls
  // matters.
  Oracle o(receipt);
  if (receipt.window == 0)
    o.standard();
  else
    o.direct();
  o.compare();
}

}  // namespace fuzzing
