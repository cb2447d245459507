#pragma once
// The fixed texts of the current layout's data cells. A data cell with a fixed
// text is a no-meaning cell: it reads as 0, is flagged so comparisons skip it,
// and is written blank. The layout control publishes its table here; the
// kernels, the record grid and the exports read it without depending on the
// layout control itself.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class NoMeaningCells {
 public:
  virtual ~NoMeaningCells() = default;
  // Number of entries (rows x columns of data cells, row-major).
  virtual std::size_t size() const = 0;
  // The fixed text of entry `index`, or none. Indexes beyond size() have none.
  virtual const std::string* textAt(std::size_t index) const = 0;

  bool isFixed(std::size_t index) const { return index < size() && textAt(index) != nullptr; }
};

// A plain table of entries, for layouts that collect the texts in memory and for tests.
class FixTextTable final : public NoMeaningCells {
 public:
  FixTextTable() = default;
  explicit FixTextTable(std::size_t entries) : entries_(entries) {}
  void resize(std::size_t entries) { entries_.resize(entries); }
  void set(std::size_t index, std::string text) {
    if (index >= entries_.size()) entries_.resize(index + 1);
    entries_[index] = std::move(text);
  }
  void clear(std::size_t index) {
    if (index < entries_.size()) entries_[index].reset();
  }
  std::size_t size() const override { return entries_.size(); }
  const std::string* textAt(std::size_t index) const override {
    return index < entries_.size() && entries_[index] ? &*entries_[index] : nullptr;
  }

 private:
  std::vector<std::optional<std::string>> entries_;
};

// The fixed-text table of the current layout, or none (not owned).
NoMeaningCells* currentNoMeaningCells();
void setCurrentNoMeaningCells(NoMeaningCells* cells);
