// Quelvora's answers over any bytes, taken through what the control does
// with them: the analysis result (REMOTEGETFXDATA: judged, stored as
// Total.dbf, cut into pages, opened by the result browser's kernel, its
// statistics computed) or the transcription tables (GETGUOLUDATA: judged,
// stored as VTTAL.DBF and VMSELE.DBF, opened by the views' kernel, their
// statistics computed).
//
// Input: byte 0 chooses the request (bit 0: transcription), the form of
// the rest (bit 1: the answer buffer's data as it comes off the line; else
// one or two DBF files laid end to end, put into a well-formed answer) and
// the number of column items (bits 2-3, 1 to 4); byte 1 the rows per page
// (1 to 40). An answer that is refused leaves the earlier files byte for
// byte; one that is taken is exactly what the answer held.
#include "analysis/result/result_knl.h"
// (the kernel headers first: they must precede Qt's keyword macros)
#include "analysis/result/build_pages.h"
#include "analysis/run/fx_result_store.h"
#include "analysis/stats/item_statistics.h"
#include "analysis/stats/result_rows.h"
#include "analysis/transcription/guolu_store.h"
#include "data/kernel/cell_range.h"
#include "data/kernel/cur_knl.h"
#include "exchange/buffer/mw_buffer.h"
#include "exchange/requests/get_guolu_data.h"
#include "exchange/requests/remote_get_fx_data.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace req = exchange::requests;

// The earlier files an answer may replace, made once per process: a result
// of columnItems items (1 to 4) with its COL.DBF, and a transcription pair
// of two pages of two rows.
const std::string& masterDir() {
  static const std::string dir = [] {
    const std::string d = fuzzing::scratchRoot() + "/quelvora-master";
    for (int items = 1; items <= 4; ++items) {
      const std::string t = d + "/result" + std::to_string(items);
      fs::create_directories(t);
      std::vector<fuzzing::TableField> fields = {
          {"SA01", 'C', 9}, {"SA02", 'C', 20}, {"LN", 'N', 4}, {"ISDETAIL", 'C', 1}};
      std::vector<std::vector<std::string>> rows = {{"", "total", "1", "0"}, {"", "one", "2", "1"},
                                                    {"", "two", "3", "1"}};
      static const char* const names[] = {"A1", "A2", "A3", "A4"};
      std::vector<std::vector<std::string>> cols;
      for (int i = 0; i < items; ++i) {
        fields.push_back({names[i], 'N', 12, 2});
        for (std::size_t r = 0; r < rows.size(); ++r) rows[r].push_back(std::to_string((r + 1) * (i + 3)) + ".25");
        cols.push_back({names[i], "item", "2", "1"});
      }
      FUZZ_CHECK(fuzzing::makeTable(t + "/Total.dbf", fields, rows));
      FUZZ_CHECK(fuzzing::makeTable(t + "/COL.DBF", {{"CODE", 'C', 6}, {"NAME", 'C', 20}, {"DEC", 'N', 2}, {"TIMES", 'N', 6}},
                                    cols));
    }
    fs::create_directories(d + "/guolu");
    FUZZ_CHECK(fuzzing::makeTable(d + "/guolu/VMSELE.DBF", {{"MA01", 'C', 9}, {"MA02", 'C', 40}},
                                  {{"100000001", "P1"}, {"100000002", "P2"}}));
    FUZZ_CHECK(fuzzing::makeTable(d + "/guolu/VTTAL.DBF",
                                  {{"MA01", 'C', 9}, {"MA02", 'C', 40}, {"LN", 'N', 6}, {"UNIT", 'C', 9}, {"A1", 'N', 10}},
                                  {{"100000001", "U1", "1", "", "5"}, {"100000001", "U2", "2", "", "7"},
                                   {"100000002", "U3", "1", "", "-1"}, {"100000002", "", "", "", ""}}));
    return d;
  }();
  return dir;
}

bool close(double a, double b) { return std::fabs(a - b) <= 1e-6 * (1 + std::fabs(a) + std::fabs(b)); }

// The statistics of a result file's items, as the statistics window takes
// them: sizes as the rows found, maximum and minimum bounding the mean,
// coefficients between -1 and 1 (where every value is finite).
void checkStatistics(const std::string& path, int items) {
  Code4 settings;
  settings.errOpen = 0;
  settings.errOff = 1;
  settings.readOnly = 1;
  Data4* data = d4open(settings, path.c_str());
  FUZZ_CHECK(data != nullptr);
  const int found = quelvora::countResultRows(data);
  FUZZ_CHECK(found >= 0 && found <= d4recCount(data));
  for (const bool haveTotal : {false, true}) {
    const quelvora::DataRows rows = quelvora::CountDataRows(data, haveTotal);
    FUZZ_CHECK(rows.count >= 0 && rows.first >= 1);
    FUZZ_CHECK(rows.count == 0 || rows.first + rows.count - 1 <= d4recCount(data));
    const quelvora::ItemValues v = quelvora::readItemValues(data, rows, items);
    FUZZ_CHECK(v.rows == rows.count && v.items == items);
    FUZZ_CHECK(v.cells.size() == static_cast<std::size_t>(rows.count) * items);
    const auto stats = quelvora::computeItemStatistics(v);
    const auto correlation = quelvora::computeCorrelation(v);
    FUZZ_CHECK(stats.size() == (rows.count ? static_cast<std::size_t>(items) : 0));
    FUZZ_CHECK(correlation.size() == (rows.count ? static_cast<std::size_t>(items) * items : 0));
    bool finite = true;
    for (double c : v.cells) finite = finite && std::isfinite(c) && std::fabs(c) < 1e100;
    if (!finite) continue;
    for (const auto& s : stats) {
      FUZZ_CHECK(s.minimum <= s.maximum);
      FUZZ_CHECK(s.mean <= s.maximum || close(s.mean, s.maximum));
      FUZZ_CHECK(s.mean >= s.minimum || close(s.mean, s.minimum));
      FUZZ_CHECK(s.deviation >= 0 || close(s.deviation, 0));
    }
    for (double c : correlation) FUZZ_CHECK(std::isfinite(c) && std::fabs(c) <= 1 + 1e-6);
  }
  d4close(data);
}

// The kernel over the rows and the pages, walked page by page with every
// page's values read, as the browser shows them.
template <class Kernel>
void browse(Kernel& knl, const std::string& rowsPath, const std::string& pagesPath, const char* key, int rowsPerPage) {
  curKnl = &knl;
  if (knl.open(std::string(), rowsPath, pagesPath, key, rowsPerPage) == 1) {
    knl.makeFieldList();
    int pages = 0;
    for (int rc = knl.top(); rc == 0 && pages < 64; rc = knl.skipUnit(1), ++pages) {
      cellRange range;
      range.firstCol = 5;
      range.lastCol = d4numFields(knl.dataFile);
      range.firstRow = 1;
      range.lastRow = rowsPerPage;
      range.knl = &knl;
      range.sizeValues();
      knl.readBlock(range);
    }
  }
  curKnl = nullptr;
}

std::string answerOf(bool raw, std::string_view rest, bool pair) {
  if (raw) return std::string(rest);
  exchange::TMWBuffer b;
  b.Rewrite();
  b.WriteFields(true, std::vector<exchange::MWValue>{exchange::MWValue(std::string("1"))});
  const std::size_t first =
      pair ? fuzzing::tableLength(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size()) : rest.size();
  b.AppendBinaryField(exchange::mwBlob, rest.substr(0, first));
  if (pair) b.AppendBinaryField(exchange::mwBlob, rest.substr(first));
  return std::string(b.Payload());
}

void result(const std::string& answerBytes, int items, int rowsPerPage) {
  exchange::TMWBuffer answer;
  try {
    answer.LoadData(answerBytes);
  } catch (const exchange::MWBufferException&) {
    return;
  }
  std::string total;
  if (!req::judgeRemoteGetFxData(answer, total).ok()) return;

  const std::string dir = fuzzing::freshDirectory("quelvora_answer") + "/T1";
  fuzzing::copyTree(masterDir() + "/result" + std::to_string(items), dir);
  const auto before = fuzzing::snapshot(dir);
  const QString why = quelvora::storeResultTable(dir, total, items);
  if (!why.isEmpty()) {
    FUZZ_CHECK(fuzzing::snapshot(dir) == before);
    return;
  }
  const std::string totalPath = dir + "/Total.dbf";
  const std::string selePath = dir + "/SELE.DBF";
  FUZZ_CHECK(fuzzing::readFile(totalPath) == total);
  FUZZ_CHECK(fuzzing::snapshot(dir).size() == before.size());

  const auto stored = fuzzing::snapshot(dir);
  QString pagingWhy;
  if (!quelvora::buildResultPages(totalPath, selePath, rowsPerPage, pagingWhy)) {
    FUZZ_CHECK(!pagingWhy.isEmpty());
    FUZZ_CHECK(fuzzing::snapshot(dir) == stored);
    return;
  }
  {
    Code4 settings;
    settings.errOpen = 0;
    settings.errOff = 1;
    Data4* paged = d4open(settings, totalPath.c_str());
    Data4* pages = d4open(settings, selePath.c_str());
    FUZZ_CHECK(paged && pages);
    const long records = d4recCount(paged);
    FUZZ_CHECK(records % rowsPerPage == 0);
    FUZZ_CHECK(d4recCount(pages) == records / rowsPerPage);
    long rec = 0;
    for (int rc = d4top(paged); rc == 0; rc = d4skip(paged, 1), ++rec)
      FUZZ_CHECK(text::trim(d4fieldJ(paged, 1)->str()) == quelvora::pageKey(rec / rowsPerPage + 1));
    FUZZ_CHECK(rec == records);
    d4close(paged);
    d4close(pages);
  }
  quelvora::ResultKnl knl;
  browse(knl, totalPath, selePath, "SA01", rowsPerPage);
  checkStatistics(totalPath, items);
}

void transcription(const std::string& answerBytes, int rowsPerPage) {
  exchange::TMWBuffer answer;
  try {
    answer.LoadData(answerBytes);
  } catch (const exchange::MWBufferException&) {
    return;
  }
  std::string vttal, vmsele;
  if (!req::judgeGetGuoluData(answer, vttal, vmsele).ok()) return;

  const std::string dir = fuzzing::freshDirectory("quelvora_answer") + "/work";
  fuzzing::copyTree(masterDir() + "/guolu", dir);
  const auto before = fuzzing::snapshot(dir);
  const QString why = quelvora::storeGuoluTables(dir, vttal, vmsele, rowsPerPage);
  if (!why.isEmpty()) {
    FUZZ_CHECK(fuzzing::snapshot(dir) == before);
    return;
  }
  const auto after = fuzzing::snapshot(dir);
  FUZZ_CHECK(after.size() == 2 && after.at("VTTAL.DBF") == vttal && after.at("VMSELE.DBF") == vmsele);
  INPUTKnl knl;
  knl.firstDataField = 5;
  browse(knl, dir + "/VTTAL.DBF", dir + "/VMSELE.DBF", "MA01", rowsPerPage);
  Code4 settings;
  settings.errOpen = 0;
  settings.errOff = 1;
  settings.readOnly = 1;
  Data4* rows = d4open(settings, (dir + "/VTTAL.DBF").c_str());
  FUZZ_CHECK(rows != nullptr);
  const int items = d4numFields(rows) - 4;
  d4close(rows);
  checkStatistics(dir + "/VTTAL.DBF", items);
}

}  // namespace

int fuzzQuelvoraAnswer(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  fuzzing::QuietScope quiet;
  fuzzing::NoFlushScope noFlush;
  const bool guolu = data[0] & 1;
  const bool raw = data[0] & 2;
  const int items = 1 + ((data[0] >> 2) & 3);
  const int rowsPerPage = 1 + data[1] % quelvora::kMaxPageRows;
  const std::string_view rest = fuzzing::bytesOf(data + 2, size - 2);
  if (guolu) transcription(answerOf(raw, rest, true), rowsPerPage);
  else result(answerOf(raw, rest, false), items, rowsPerPage);
  return 0;
}
