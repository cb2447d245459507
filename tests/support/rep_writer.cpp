/*
 * Builds the byte image of a report-definition file and writes it to disk. Columns, rows and items
 * become fixed-width records on zero-filled strings, and formulas become 252-byte slots.
 * buildRepImage gathers these into sections keyed by id. It then lays out a 286-byte header
 * holding a title, a directory of up to 20 entries and two counts, followed by the section bodies
 * in directory order. writeRepFile is buildRepImage followed by writeBytes.
 */
#include "support/rep_writer.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

namespace testsupport {
namespace {

// A text into a fixed field: bytes copied, the rest NUL (a text as long as
// the field has no NUL, as damaged files may).
void putText(std::string& rec, std::size_t pos, std::size_t size, const std::string& t) {
  // Copies at most size bytes and writes nothing past them, so the NUL padding comes from the
  // caller's zero-filled record: "A1" in a 7-byte field leaves bytes 2 to 6 as NUL.
  std::size_t n = std::min(size, t.size());
  std::memcpy(&rec[pos], t.data(), n);
}

std::string packColumn(const RepColumnDef& c) {
  // Each column record is 88 bytes, and its numbers are single bytes or little-endian: a number1
  // of 300 lands at 68 and 69 as 2C 01.
  std::string r(88, '\0');
  putText(r, 0, 7, c.code);
  putText(r, 7, 41, c.name);
  putText(r, 48, 7, c.code2);
  r[55] = c.type;
  r[56] = static_cast<char>(c.width);
  r[57] = static_cast<char>(c.dec);
  putText(r, 58, 9, c.unit);
  r[67] = static_cast<char>(c.spare);
  putLe16(r, 68, static_cast<std::int16_t>(c.number1));
  putLe16(r, 70, static_cast<std::int16_t>(c.number2));
  r[72] = c.level;
  r[73] = c.yearKind;
  putText(r, 74, 9, c.showUnit);
  r[83] = static_cast<char>(c.showDec);
  putLe32(r, 84, static_cast<std::int32_t>(c.times));
  return r;
}

std::string packRow(const RepRowDef& w) {
  std::string r(195, '\0');
  putText(r, 0, 61, w.text);
  putText(r, 61, 128, w.condition);
  putLe16(r, 189, static_cast<std::int16_t>(w.number1));
  putLe16(r, 191, static_cast<std::int16_t>(w.number2));
  r[193] = w.level;
  r[194] = static_cast<char>(w.spare);
  return r;
}

std::string packItem(const RepItemDef& it) {
  std::string r(109, '\0');
  putText(r, 0, 41, it.caption);
  putText(r, 41, 7, it.field);
  putText(r, 48, 41, it.text2);
  r[89] = static_cast<char>(it.spare);
  // Bytes 90 to 95, between spare and type, stay NUL.
  r[96] = it.type;
  r[97] = static_cast<char>(it.width);
  r[98] = static_cast<char>(it.dec);
  putText(r, 99, 9, it.unit);
  r[108] = it.level;
  return r;
}

std::string packFormulas(const std::vector<std::string>& fs) {
  std::string out;
  for (const auto& f : fs) {
    // Each formula is cut or padded to 252 bytes, so two formulas give a 504-byte section.
    std::string r(252, '\0');
    putText(r, 0, 252, f);
    out += r;
  }
  return out;
}

}  // namespace

void putLe16(std::string& image, std::size_t pos, std::int16_t v) {
  auto u = static_cast<std::uint16_t>(v);
  image[pos] = static_cast<char>(u & 0xFF);
  image[pos + 1] = static_cast<char>(u >> 8);
}

void putLe32(std::string& image, std::size_t pos, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) image[pos + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::string buildRepImage(const RepDefinition& def) {
  std::map<int, std::string> sections;
  for (const auto& c : def.columns) sections[1] += packColumn(c);
  for (const auto& r : def.rows) sections[2] += packRow(r);
  if (!def.upNote.empty()) sections[3] = def.upNote;
  if (!def.downNote.empty()) sections[4] = def.downNote;
  if (!def.headText.empty()) sections[5] = def.headText;
  if (!def.calcFormulas.empty()) sections[6] = packFormulas(def.calcFormulas);
  if (!def.checkFormulas.empty()) sections[8] = packFormulas(def.checkFormulas);
  for (const auto& it : def.items) sections[9] += packItem(it);

  std::vector<int> order = def.order;
  // Ids with no built section are skipped below, so listing 7, or a section that came out empty,
  // costs no directory entry.
  if (order.empty()) order = {1, 2, 3, 4, 5, 6, 8, 9};

  std::string image(286, '\0');
  const char title[] = "REPORT DEFINE FILE";
  std::memcpy(&image[0], title, sizeof title - 1);
  int entry = 0;
  // Offsets count from the end of the 286-byte header: two columns (176 bytes) and one row give
  // the entries {0, 176, 1} and {176, 195, 2}.
  std::int32_t offset = 0;
  std::string body;
  for (int id : order) {
    auto it = sections.find(id);
    // At most 20 entries fit between bytes 82 and 281, so later ids are dropped; a repeated id
    // appends its section a second time at a new offset.
    if (it == sections.end() || entry >= 20) continue;
    putLe32(image, repOffsetPos(entry), offset);
    putLe32(image, repLengthPos(entry), static_cast<std::int32_t>(it->second.size()));
    putLe16(image, repIdPos(entry), static_cast<std::int16_t>(id));
    body += it->second;
    offset += static_cast<std::int32_t>(it->second.size());
    ++entry;
  }
  putLe16(image, 282, def.columnCount.value_or(static_cast<std::int16_t>(def.columns.size())));
  putLe16(image, 284, def.rowCount.value_or(static_cast<std::int16_t>(def.rows.size())));
  return image + body;
}

bool writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Returns true only if both the open and the whole write succeeded; the file is truncated on
  // open, so a failed write can leave it short.
  return static_cast<bool>(out);
}

bool writeRepFile(const std::string& path, const RepDefinition& def) {
  return writeBytes(path, buildRepImage(def));
}

}  // namespace testsupport
