#pragma once
// Summing the rows of chosen units. A unit's rows are found by its code
// (field 1) and LN (field 2), never by their place in the file, so a unit
// with a missing row is noticed and never read from its neighbour. Columns
// are matched by field name between the file read and the file written,
// so a column the source lacks (added to the definition since) is summed as
// nothing instead of being read past the source's fields.
#include "app/totals/decimal_sums.h"
#include "platform/dbf/record_digits.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Data4;

namespace zemb {

// Sums per row and column of a target layout.
class RowSums {
 public:
  // The target's fields from targetFirst on are the columns; each numeric
  // one is fed by the source field of the same name (when numeric).
  RowSums(Data4* source, int sourceFirst, Data4* target, int targetFirst, int rows);

  // Adds the source's current record to row r (from 0).
  void addRecord(int r);
  // Adds a record of the source given as its bytes (this runs for every
  // cell of a period).
  void addRecord(int r, const char* record);
  int rows() const { return rows_; }
  int columns() const { return static_cast<int>(cols_.size()); }
  const DecimalSum& at(int r, int c) {
    settle(r);
    return sums_[static_cast<std::size_t>(r) * cols_.size() + static_cast<std::size_t>(c)];
  }

  // Writes row r into the target's current record. False when a sum does not
  // fit its field; `problem` then names the row (from 1) and the field
  // (UTF-8, for the message).
  bool store(Data4* target, int r, std::string* problem);

 private:
  struct Column {
    int target = 0;  // target field number
    int source = 0;  // source field number, 0 when the source lacks it
    int offset = 0;  // the source field's place in the record buffer
    FieldScale scale;  // reads the source field at the sum's scale
  };
  // Moves row r's running digit totals into its sums.
  void settle(int r);

  Data4* source_;
  std::vector<Column> cols_;
  std::vector<DecimalSum> sums_;
  int rows_;
  // Where the processor allows, the columns are added up as the integers of
  // their digits, four at a time, into 64-bit totals per row (pending_, of
  // digits_.width() each), which move into the sums before they could
  // overflow and before a sum is read. A column's text the digit reader does
  // not take (and every column it cannot lay out: alone_) is read by itself.
  dbf::RecordDigits digits_;
  std::vector<int> slot_;   // per column, its total in a row's pending totals (-1: none)
  std::vector<std::size_t> alone_;
  std::vector<std::int64_t> factor_;  // per column, 10^(sum scale - source decimals)
  std::vector<std::int64_t> pending_;
  std::vector<int> adds_;  // per row, records in its pending totals
  std::vector<int> missed_;
};

// Sums of one record per unit (the supplementary items): the target's
// numeric fields from targetFirst on, fed by source fields of the same name.
// Text items are not summed.
class ItemSums {
 public:
  ItemSums(Data4* source, int sourceFirst, Data4* target, int targetFirst);
  void addRecord();
  // Writes the sums into the target's current record; false as RowSums::store.
  bool store(Data4* target, std::string* problem) const;
  const DecimalSum* sumOf(const std::string& field) const;

 private:
  struct Column {
    int target = 0;
    int source = 0;
    DecimalSum sum;
  };
  Data4* source_;
  std::vector<Column> cols_;
};

// The units an aggregation reads, by code, in list order.
struct UnitSet {
  std::vector<std::string> codes;
  std::vector<char> takesPart;  // per unit

  // Adds a unit (a code met twice is kept once); returns its index.
  int add(const std::string& code);
  int find(std::string_view code) const;
  // Makes room for n units.
  void reserve(std::size_t n);

 private:
  // Open addressing over the codes: per slot, the unit's index + 1 (0: free);
  // a power of two in size, at most half full. (A unit set is built once per
  // run, for every unit of a period: a node per unit costs more.)
  std::vector<int> slots_;
  std::size_t slotOf(std::string_view code) const;
};

// Visits every record of the data file (natural order) that is row LN
// (1..rows) of a unit taking part, once per unit and LN: visit(unit, LN - 1,
// the record's bytes).
// Returns the codes of the units taking part whose rows are incomplete or
// repeated. Deleted records are passed over.
std::vector<std::string> scanUnitRows(Data4* data, const UnitSet& units, int rows,
                                      const std::function<void(int unit, int row, const char* record)>& visit);
// Visits the first item record of every unit taking part: visit(unit).
// Returns the codes of the units taking part without an item record.
std::vector<std::string> scanUnitItems(Data4* items, const UnitSet& units, const std::function<void(int unit)>& visit);

// The problem units named for a question, at most ten of them.
QString unitListText(const std::vector<std::string>& codes);

}  // namespace zemb
