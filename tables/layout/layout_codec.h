#pragma once
// `TDOSRead`, the codec of table-layout files. It holds one whole file image
// and converts between the file's little-endian records and the in-memory
// records of layout_records.h.
//
// Reading: setMem() takes the file's bytes, GetTableHead() reads the head,
// and each section reader returns its records, or nothing when the head's
// count is negative or the section would pass the end of the image; no read
// ever leaves the image. Writing: NewMem(), then the sections in file order
// (lines, cells, attributes, text boxes, cell texts, supplementary items),
// then saveTableHead() and GetMem(). The writing image grows as needed.
#include "tables/layout/layout_records.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TDOSRead {
 public:
  TDOSRead() = default;

  // --- image ---------------------------------------------------------------
  // A fresh writing image holding an empty head; position behind the head.
  void NewMem();
  // Takes a copy of the file's bytes and the merge values: the table's column
  // count, its data-row count and the merge flag (1 during a merged load).
  void setMem(std::span<const std::uint8_t> bytes, std::int32_t columns, std::int32_t rows,
              std::int32_t merged);
  // The written file: the image up to the length saved by saveTableHead.
  std::vector<std::uint8_t> GetMem() const;
  // Copies count bytes at pos out of the image; false (nothing copied) when
  // they do not lie inside it.
  bool GetFromMem(std::int64_t pos, std::int64_t count, std::uint8_t* out) const;
  // Copies bytes into the image at pos, growing it as needed.
  void PutToMem(std::int64_t pos, std::span<const std::uint8_t> bytes);
  std::span<const std::uint8_t> image() const { return image_; }

  // --- reading -------------------------------------------------------------
  // Reads the head. Returns 0 when the image is shorter than the head. The
  // print fields come from the new print block when the file carries the
  // maker marker, else from the old block (zoom x 96 / 75, paper 11 read as
  // 39); only the new block sets the custom paper width and height.
  int GetTableHead(tableHead& head, float& customWidth, float& customHeight);
  bool hasMarker() const { return marker_; }
  // Records the line, cell and attribute readers return: all of them, or in
  // merge mode line count - rows + 1 lines and cell count - (rows - 1) x
  // columns cells and attribute records (never below 0 or above the count).
  std::int32_t linesToRead() const;
  std::int32_t cellsToRead() const;
  std::optional<std::vector<hengStruct>> ReadHeng() const;
  std::optional<std::vector<baseStruct>> ReadCell() const;
  std::optional<std::vector<Ver100_expandStruct>> readExpandCell() const;
  // The text-box records; empty when the head announces none.
  std::optional<std::vector<editBox>> readEditBox() const;
  // Up to the announced number of supplementary items; stops at the first
  // head whose kind is not 9.
  std::optional<std::vector<others>> readOther() const;
  // Font height and face code of the stub column's data-row cells (the cells
  // on the first cell's left edge, from the third on), at most the merge
  // row count and the arrays' sizes. False when the sections do not fit.
  bool readCellFont(std::vector<std::int32_t>& heights, std::vector<std::int32_t>& faces) const;

  // --- writing -------------------------------------------------------------
  int SethengStartAddr();
  int SetBaseStructAddr();
  int SetexpandStructAddr();
  int SetotherAddr();
  // Starts the text-box section; the boxes' texts follow 32 x count bytes on.
  int SetEditBoxAddr(int count);
  // Starts the cell-text section behind the text-box texts.
  int SettextAddr();
  int SaveHeng(const hengStruct& line);
  int SaveBaseCell(const baseStruct& cell);
  int SaveExpandCell(const Ver100_expandStruct& attr);
  // Writes the box's text (textLength bytes of `text`, NUL-padded when the
  // text is shorter) at the running text address, then its record.
  int SaveEditBoxs(const editBox& box, std::string_view text);
  // Writes the head and head.length bytes of the text.
  int SaveText(const dataHead& head, std::string_view text);
  int SaveOtherInput(const dataHead& head, const others& item);
  // Fills and writes the head: the counts and print block of `head`, the
  // section addresses recorded while writing, the position as file length.
  int saveTableHead(const tableHead& head, float customWidth, float customHeight);
  std::int64_t position() const { return pos_; }

 private:
  void append(std::span<const std::uint8_t> bytes);
  bool sectionFits(std::int64_t addr, std::int64_t count, std::int64_t recordSize) const;

  std::vector<std::uint8_t> image_;
  std::int64_t pos_ = 0;
  std::int64_t savedLength_ = 0;
  std::int64_t textRunAddr_ = 0;
  std::int64_t lineAddr_ = 0, cellAddr_ = 0, attrAddr_ = 0, textAddr_ = 0, boxAddr_ = 0,
               itemAddr_ = 0;
  // Merge values.
  std::int32_t columns_ = 0, rows_ = 0, merged_ = 0;
  bool marker_ = false;
  tableHead head_;  // the head last read
};
