/*
 * Derives the field lists of period data files from a table definition. tableShapeOf loads the
 * columns, text items and rows into a TableShape. Each list builder starts from fixed key or
 * line-number fields and appends one field per column or item, optionally dropping those of one
 * level. toField4info turns a list into the engine's field description. Every name passes through
 * normalFieldName, so comparisons with existing files line up.
 */
#include "tables/period_files/period_layouts.h"

#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

#include <cctype>

// Kind '1' gives one row per unit and '2' one per definition row; any other kind gives 0.
int TableShape::baseRowsPerUnit() const {
  if (baseKind == '1') return 1;
  if (baseKind == '2') return rowCount;
  return 0;
}

TableShape tableShapeOf(diskTab& def) {
  TableShape t;
  t.code = def.code;
  t.baseKind = def.baseKind;
  // def is taken non-const because columns, items and rows are loaded into it before they are
  // copied.
  def.readColumns();
  def.readTextItems();
  def.readRows();
  t.columns = def.repColumns;
  t.items = def.repItems;
  t.rowCount = static_cast<int>(def.repRows.size());
  return t;
}

std::string normalFieldName(std::string_view name) {
  // The name is trimmed, cut to 10 by text::cut, and only ASCII letters are upper-cased; bytes of
  // 128 and above are kept. For example, " ma01 " becomes "MA01".
  std::string n = text::cut(text::trim(name), 10);
  for (char& c : n)
    if (static_cast<unsigned char>(c) < 128) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n;
}

namespace {

PeriodField field(std::string_view name, char type, int len, int dec = 0) {
  return {normalFieldName(name), type, len, dec};
}

// An exceptLevel of 0 keeps every column; any other value drops the columns of that level.
void addColumns(PeriodFields& f, const TableShape& t, char exceptLevel = 0) {
  for (const repColumn& c : t.columns)
    if (exceptLevel == 0 || c.colLevel != exceptLevel) f.push_back(field(c.colCode, c.colType, c.colWidth, c.colDec));
}

void addItems(PeriodFields& f, const TableShape& t, char exceptLevel = 0) {
  for (const repItem& i : t.items)
    if (exceptLevel == 0 || i.itemLevel != exceptLevel) f.push_back(field(i.itemField, i.itemType, i.itemWidth, i.itemDec));
}

}  // namespace

PeriodFields baseListFields() {
  return {field("SA01", 'C', 9), field("SA02", 'C', unitListNameWidth), field("STAT", 'C', 1)};
}

PeriodFields compListFields() {
  return {field("MA01", 'C', 9), field("MA02", 'C', unitListNameWidth), field("HZ", 'C', 1), field("STAT", 'C', 1)};
}

PeriodFields unitDataFields(std::string_view key, const TableShape& t) {
  // Unit data files lead with the 9-wide key field and a 3-wide numeric LN before the columns;
  // totals have LN only, and item files the key only.
  PeriodFields f = {field(key, 'C', 9), field("LN", 'N', 3)};
  addColumns(f, t);
  return f;
}

PeriodFields unitItemFields(std::string_view key, const TableShape& t) {
  PeriodFields f = {field(key, 'C', 9)};
  addItems(f, t);
  return f;
}

PeriodFields totalFields(const TableShape& t) {
  PeriodFields f = {field("LN", 'N', 3)};
  addColumns(f, t);
  return f;
}

PeriodFields totalItemFields(const TableShape& t) {
  PeriodFields f;
  addItems(f, t);
  return f;
}

PeriodFields reportFields(const TableShape& t, char ownLevel) {
  PeriodFields f = {field("LN", 'N', 3)};
  addColumns(f, t, ownLevel);
  return f;
}

PeriodFields reportItemFields(const TableShape& t, char ownLevel) {
  PeriodFields f;
  addItems(f, t, ownLevel);
  return f;
}

Field4info toField4info(const PeriodFields& fields) {
  Field4info info;
  for (const PeriodField& f : fields) info.add(f.name.c_str(), f.type, f.len, f.dec);
  return info;
}
