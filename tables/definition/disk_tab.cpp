/*
 * Reads a table's definition file, named from the table code and held whole in memory, and unpacks
 * its sections into column, row, item, note and formula lists. open loads the .rep or ._ep file,
 * and parseHeader copies the header and a directory of section offsets, lengths and ids. section
 * finds one section by id inside the image, and each unpack routine decodes fixed-size
 * little-endian records from it. Every read call opens the file again before unpacking its
 * section. Layout files go to a loader that callers can replace.
 */
#include "tables/definition/disk_tab.h"

#include "data/system/file_names.h"
#include "data/system/messages.h"
#include "data/system/process_values.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/layout/layout_reader.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <utility>

diskTab* CurDiskTab = nullptr;

namespace {

// A function-local static is built on first use, so setLayoutLoader works whatever the order of
// static initialisation. While the loader tests false, loadLayout reads the file itself.
LayoutLoader& layoutLoader() {
  static LayoutLoader loader;
  return loader;
}

// Assembles the bytes low first whatever the host order. It goes through uint32, so a top byte of
// 0x80 or more gives a negative value: 01 00 00 80 reads as -2147483647.
std::int32_t le32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                   (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) |
                                   (static_cast<std::uint32_t>(p[3]) << 24));
}
std::uint32_t le32u(const unsigned char* p) { return static_cast<std::uint32_t>(le32(p)); }
// Signed, so FF FF reads as -1, while le16u gives 65535.
std::int16_t le16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
// A 16-bit number of a record becomes an int with the upper bytes 0.
int le16u(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A NUL-terminated text of a fixed-size field. A field without its NUL
// gives at most size - 1 bytes (the room of the text in memory), never
// cutting a double-byte pair.
std::string fieldText(const unsigned char* p, std::size_t size) {
  // With size 7, a field of seven bytes and no NUL gives at most six bytes; text::cut can give
  // fewer to keep a pair whole. A field with its NUL at byte 3 gives three bytes.
  const auto* begin = reinterpret_cast<const char*>(p);
  std::size_t n = 0;
  while (n < size && begin[n] != '\0') ++n;
  if (n == size) return text::cut(std::string_view(begin, n), size - 1);
  return std::string(begin, n);
}

// A section text: its bytes up to the first NUL.
std::string sectionText(const unsigned char* p, std::size_t length) {
  // Unlike fieldText, a section with no NUL keeps all its length bytes.
  const auto* begin = reinterpret_cast<const char*>(p);
  std::size_t n = 0;
  while (n < length && begin[n] != '\0') ++n;
  return std::string(begin, n);
}

}  // namespace

void setLayoutLoader(LayoutLoader loader) { layoutLoader() = std::move(loader); }

// The context carries the column and row counts held at the time of the call.
bool diskTab::loadLayout(const std::string& path) const {
  if (layoutLoader()) return layoutLoader()(path);
  LayoutLoadContext context;
  context.columns = colCount;
  context.rows = rowCount;
  context.baseKind = baseKind;
  context.baseTableMode = BaseTableMode != 0;
  context.analysisMode = AnalysisMode != 0;
  context.resultViewMode = ResultViewMode != 0;
  return loadLayoutFile(path, context);
}

// tableFilePath joins root and code with no separator, so a root given to setPath needs its
// trailing slash.
diskTab::diskTab(Data4* list) : root(dataDir()), tableList(list) {}

diskTab::~diskTab() = default;

// Empties the lists and frees the image's memory; the counts are left as they are.
void diskTab::releaseAll() {
  rowNames.clear();
  repColumns.clear();
  repRows.clear();
  repItems.clear();
  headText.clear();
  upNote.clear();
  downNote.clear();
  calcFormulas.clear();
  checkFormulas.clear();
  image.clear();
  image.shrink_to_fit();
}

void diskTab::setPath(const std::string& path) { root = path; }

void diskTab::setTableRow(const std::string& tableCode, const std::string& tableName, char base,
                          char data, char k5, char level) {
  // The counts are zeroed first, so a failed open leaves zeros. The only exception is the row
  // count that result view or analysis mode imposes.
  colCount = rowCount = itemCount = calcCount = checkCount = 0;
  code = tableCode;
  name = text::trim(tableName);
  baseKind = base;
  dataKind = data;
  kind5 = k5;
  defLevel = level;
  readCounts();
}

std::string diskTab::tableFilePath(const std::string& ext) const {
  // An empty path stands for an illegal code; loadTAB and loadAB test for it.
  if (!os::isTableCode(code)) return {};
  // Root /data/, code A01 and .rep give /data/A01/A01.rep before os::slashPath and os::resolveCase
  // are applied.
  return os::resolveCase(os::slashPath(root + code + "/" + code + ext));
}

void diskTab::zeroCounts() { colCount = rowCount = itemCount = calcCount = checkCount = 0; }

// With every length 0, section finds nothing for any id, 0 included, until parseHeader fills the
// directory again.
void diskTab::clearDirectory() {
  header.fill(0);
  dirOffset.fill(0);
  dirLength.fill(0);
  dirId.fill(0);
  dirColCount = dirRowCount = 0;
}

void diskTab::reportDamaged() const {
  ui::errorBeep();
  showInfo(QStringLiteral("报表定义文件已损坏:\r\n%1").arg(QString::fromStdString(openedPath_)));
}

// Every failure zeroes the counts and empties the image. A missing file fails silently; the other
// failures beep and show a message. open returns 1 only after the header is parsed.
int diskTab::open(bool ep) {
  clearDirectory();
  openedPath_.clear();
  if (!os::isTableCode(code)) {
    // The code comes from the table list; it only names a file when it is a
    // proper table code.
    zeroCounts();
    image.clear();
    ui::errorBeep();
    showInfo(QStringLiteral("表号不合法:%1").arg(text::decode(code)));
    return 0;
  }
  const std::string path = tableFilePath(ep ? "._ep" : ".rep");
  // Set before the checks so that reportDamaged, called later from section, names this file.
  openedPath_ = path;
  if (!os::fileExists(path)) {
    zeroCounts();
    image.clear();
    return 0;
  }
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    zeroCounts();
    image.clear();
    ui::errorBeep();
    showInfo(QStringLiteral("不能打开报表定义文件:\r\n%1").arg(QString::fromStdString(path)));
    return 0;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    zeroCounts();
    image.clear();
    ui::errorBeep();
    showInfo(QStringLiteral("读报表定义文件错误:\r\n%1").arg(QString::fromStdString(path)));
    return 0;
  }
  // Pointers given out by section point into image and are invalid once it is cleared or reloaded.
  image.assign(bytes.begin(), bytes.end());
  if (parseHeader() == 0) {
    zeroCounts();
    image.clear();
    reportDamaged();
    return 0;
  }
  return 1;
}

int diskTab::openRep() { return open(false); }
int diskTab::openEp() { return open(true); }

int diskTab::parseHeader() {
  clearDirectory();
  // A file shorter than sectionBase counts as damaged. Entry i has its offset at byte 82 + 4i, its
  // length at 162 + 4i and its id at 242 + 2i, so entry 2 reads its offset from bytes 90 to 93.
  if (image.size() < static_cast<std::size_t>(repfile::sectionBase)) return 0;
  const unsigned char* p = image.data();
  std::memcpy(header.data(), p, repfile::headerSize);
  for (int i = 0; i < repfile::dirEntries; ++i) {
    dirOffset[i] = le32(p + 82 + 4 * i);
    dirLength[i] = le32(p + 162 + 4 * i);
    dirId[i] = le16(p + 242 + 2 * i);
  }
  dirColCount = le16(p + 282);
  dirRowCount = le16(p + 284);
  return 1;
}

// The first entry with the id wins; the result is -1 when no entry has it.
int diskTab::findSection(int id) const {
  for (int i = 0; i < repfile::dirEntries; ++i)
    if (dirId[i] == id) return i;
  return -1;
}

bool diskTab::section(int id, const unsigned char*& data, std::size_t& length) {
  const int i = findSection(id);
  // An absent or empty section fails without a message. A section with a negative offset or
  // length, or one that lies outside the image, is reported as damaged.
  if (i < 0 || dirLength[i] == 0) return false;
  // Offsets count from sectionBase: offset 10 and length 100 give the bytes from sectionBase + 10
  // up to sectionBase + 110. The sum is taken in long long so two large int32 values cannot
  // overflow.
  const long long start = static_cast<long long>(repfile::sectionBase) + dirOffset[i];
  const long long end = start + dirLength[i];
  if (dirOffset[i] < 0 || dirLength[i] < 0 || end > static_cast<long long>(image.size())) {
    reportDamaged();
    return false;
  }
  data = image.data() + start;
  length = static_cast<std::size_t>(dirLength[i]);
  return true;
}

int diskTab::readCounts() {
  // A useEp of 1 takes the counts from the ._ep file; any other value takes them from .rep.
  if (useEp == 1) return readCountsEp();
  return countsOf(false);
}

int diskTab::readCountsEp() { return countsOf(true); }

int diskTab::countsOf(bool ep) {
  const int ok = ep ? openEp() : openRep();
  if (ok) {
    colCount = std::max(0, dirColCount);
    rowCount = std::max(0, dirRowCount);
    const unsigned char* data = nullptr;
    std::size_t length = 0;
    // Bytes left over after the last whole record are not counted.
    itemCount = section(repfile::secItems, data, length)
                    ? static_cast<int>(length / repfile::itemSize) : 0;
  }
  if (ResultViewMode || AnalysisMode) rowCount = ViewRowCount;
  // This override applies even when the open failed. Only the counts are kept: the image and texts
  // are released, so each later read opens the file again.
  image.clear();
  headText.clear();
  upNote.clear();
  downNote.clear();
  repItems.clear();
  return ok;
}

int diskTab::unpackColumns() {
  repColumns.clear();
  // The count and list are reset first, so a missing or damaged section leaves both empty and
  // returns 0.
  colCount = 0;
  const unsigned char* data = nullptr;
  std::size_t length = 0;
  if (!section(repfile::secColumns, data, length)) return 0;
  const std::size_t n = length / repfile::columnSize;
  repColumns.resize(n);
  for (std::size_t r = 0; r < n; ++r) {
    const unsigned char* p = data + r * repfile::columnSize;
    repColumn& c = repColumns[r];
    // Column record: code of 7 bytes at 0, name of 41 at 7, second code of 7 at 48, then type,
    // width and decimal bytes at 55 to 57. Each text field gives at most its size less one.
    c.colCode = fieldText(p, 7);
    c.colName = fieldText(p + 7, 41);
    c.code2 = fieldText(p + 48, 7);
    c.colType = static_cast<char>(p[55]);
    c.colWidth = p[56];
    c.colDec = p[57];
    c.unit = fieldText(p + 58, 9);
    c.colSpare = p[67];
    c.number1 = le16u(p + 68);
    c.number2 = le16u(p + 70);
    c.colLevel = static_cast<char>(p[72]);
    c.yearKind = static_cast<char>(p[73]);
    c.showUnit = fieldText(p + 74, 9);
    c.showDec = p[83];
    c.times = le32u(p + 84);
  }
  colCount = static_cast<int>(n);
  return 1;
}

int diskTab::unpackRows() {
  repRows.clear();
  rowCount = 0;
  const unsigned char* data = nullptr;
  std::size_t length = 0;
  if (!section(repfile::secRows, data, length)) return 0;
  const std::size_t n = length / repfile::rowSize;
  repRows.resize(n);
  for (std::size_t r = 0; r < n; ++r) {
    const unsigned char* p = data + r * repfile::rowSize;
    repRow& row = repRows[r];
    // The row text takes bytes 0 to 60 and the condition bytes 61 to 188, so the two numbers start
    // at 189.
    row.rowText = fieldText(p, 61);
    row.rowCondition = fieldText(p + 61, 128);
    row.rowNumber1 = le16u(p + 189);
    row.rowNumber2 = le16u(p + 191);
    row.rowLevel = static_cast<char>(p[193]);
    row.rowSpare = p[194];
  }
  rowCount = static_cast<int>(n);
  return 1;
}

int diskTab::unpackTextItems() {
  upNote.clear();
  downNote.clear();
  headText.clear();
  repItems.clear();
  itemCount = 0;
  const unsigned char* data = nullptr;
  std::size_t length = 0;
  // Each note or heading section is optional: a missing one leaves its text empty, and the result
  // stays 1.
  if (section(repfile::secUpNote, data, length)) upNote = sectionText(data, length);
  if (section(repfile::secDownNote, data, length)) downNote = sectionText(data, length);
  if (section(repfile::secHeadText, data, length)) headText = sectionText(data, length);
  if (section(repfile::secItems, data, length)) {
    const std::size_t n = length / repfile::itemSize;
    repItems.resize(n);
    for (std::size_t r = 0; r < n; ++r) {
      const unsigned char* p = data + r * repfile::itemSize;
      repItem& it = repItems[r];
      it.itemCaption = fieldText(p, 41);
      it.itemField = fieldText(p + 41, 7);
      it.itemText2 = fieldText(p + 48, 41);
      it.itemSpare = p[89];
      // Bytes 90 to 95 of an item record are not read.
      it.itemType = static_cast<char>(p[96]);
      it.itemWidth = p[97];
      it.itemDec = p[98];
      it.itemUnit = fieldText(p + 99, 9);
      it.itemLevel = static_cast<char>(p[108]);
    }
    itemCount = static_cast<int>(n);
  }
  return 1;
}

namespace {
// Each formula is a record of formulaSize bytes holding NUL-terminated text. A formula with no NUL
// is cut to formulaSize - 1 bytes.
void unpackFormulas(const unsigned char* data, std::size_t length, std::vector<std::string>& out) {
  const std::size_t n = length / repfile::formulaSize;
  out.resize(n);
  for (std::size_t r = 0; r < n; ++r) out[r] = fieldText(data + r * repfile::formulaSize, repfile::formulaSize);
}
}  // namespace

int diskTab::unpackCalcFormulas() {
  calcFormulas.clear();
  calcCount = 0;
  const unsigned char* data = nullptr;
  std::size_t length = 0;
  if (!section(repfile::secCalc, data, length)) return 0;
  unpackFormulas(data, length, calcFormulas);
  calcCount = static_cast<int>(calcFormulas.size());
  return 1;
}

int diskTab::unpackCheckFormulas() {
  checkFormulas.clear();
  checkCount = 0;
  const unsigned char* data = nullptr;
  std::size_t length = 0;
  if (!section(repfile::secCheck, data, length)) return 0;
  unpackFormulas(data, length, checkFormulas);
  checkCount = static_cast<int>(checkFormulas.size());
  return 1;
}

int diskTab::readWith(bool ep, int (diskTab::*unpack)()) {
  // A failed open leaves no directory, so the unpacking only empties its list.
  const int opened = ep ? openEp() : openRep();
  // The member pointer lets one routine serve every section. Unlike in countsOf, the image is not
  // released afterwards, so it stays in memory until the next open or releaseAll.
  const int unpacked = (this->*unpack)();
  return opened ? unpacked : 0;
}

int diskTab::readColumns() {
  // In analysis mode the columns come from readAnalysisColumns, before useEp is looked at.
  if (AnalysisMode) return readAnalysisColumns();
  if (useEp == 1) return readColumnsEp();
  return readWith(false, &diskTab::unpackColumns);
}

int diskTab::readColumnsEp() { return readWith(true, &diskTab::unpackColumns); }

int diskTab::readRows() {
  const int ok = readWith(useEp == 1, &diskTab::unpackRows);
  // Only result view overrides the row count here, while countsOf also does so in analysis mode.
  if (ResultViewMode) rowCount = ViewRowCount;
  return ok;
}

int diskTab::readTextItems() { return readWith(useEp == 1, &diskTab::unpackTextItems); }
int diskTab::readCalcFormulas() { return readWith(useEp == 1, &diskTab::unpackCalcFormulas); }
int diskTab::readCalcFormulasEp() { return readWith(true, &diskTab::unpackCalcFormulas); }
int diskTab::readCheckFormulas() { return readWith(useEp == 1, &diskTab::unpackCheckFormulas); }
int diskTab::readCheckFormulasEp() { return readWith(true, &diskTab::unpackCheckFormulas); }
// These two always read the .rep file, whatever useEp holds.
int diskTab::readRepColumns() { return readWith(false, &diskTab::unpackColumns); }
int diskTab::readRepTextItems() { return readWith(false, &diskTab::unpackTextItems); }

int diskTab::loadTAB() {
  // Loads the layout without opening the definition file, so the loader gets the counts already
  // held.
  const std::string path = tableFilePath(".TAB");
  if (path.empty()) {
    ui::errorBeep();
    showInfo(QStringLiteral("表号不合法:%1").arg(text::decode(code)));
    return 0;
  }
  return loadLayout(path) ? 1 : 0;
}

int diskTab::loadAB() {
  // The result is ignored. The call refreshes the counts the layout context carries, so a missing
  // ._ep file still lets the layout load, with zero counts.
  readCountsEp();
  const std::string path = tableFilePath("._AB");
  if (path.empty()) return 0;  // readCountsEp has said why
  return loadLayout(path) ? 1 : 0;
}
