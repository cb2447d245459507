#pragma once
// The table-layout writer: one complete layout file (.TAB) from a layout
// model and the process-wide page set-up, written through the layout codec.
//
// Cells are numbered in file order first (TCBETABModel::GetAllCellNo); every
// cell reference in the file is such a number, 0 for none. The supplementary
// items take their type, input length and decimals from the table
// definition's items, the i-th box from the i-th definition (0 where there
// is none).
//
// A layout is written only when it is whole: a model that breaks the layout
// invariants, or whose file would pass the 1 MB writing image, is refused
// with a text and nothing is written. The file is written beside its place
// and renamed in, so a failing disk leaves the earlier file as it was.
#include "tables/layout/layout_model.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct repItem;

// The largest file the writer makes: the codec's writing image.
inline constexpr std::int64_t layoutImageLimit = 1048576;

// Face code a text box's font name is written with: "仿宋" and "黑体" 1,
// "楷体" 2, any other name 0 (the reader shows every text box in 黑体 and
// does not look at it).
std::int32_t textBoxFaceCode(const std::string& faceName);

// The file's bytes for the model (whose cells it numbers) with the page
// set-up of pageSetup; nullopt with `error` set when the layout is refused.
std::optional<std::vector<std::uint8_t>> layoutFileImage(TCBETABModel& model, const std::vector<repItem>& items,
                                                         QString& error);

// Writes the current layout CurCBETAB to path, the supplementary items'
// definitions read again from the current table definition CurDiskTab
// (none without one). False with `error` (the system's text for a failed
// write) when nothing was written; the earlier file then stays.
bool WriteTabFile(const std::string& path, QString& error);
