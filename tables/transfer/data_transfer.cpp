#include "tables/transfer/data_transfer.h"

#include "data/kernel/input_knl.h"
#include "data/system/file_helpers.h"
#include "data/system/messages.h"
#include "data/system/meter.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/number_text.h"
#include "platform/os/file_commit.h"
#include "platform/os/file_ops.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/export/unit_row_values.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

void report(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

// Says which file could not be made and why (the system's reason for the
// failure that errno holds).
void reportCreateFailed(const std::string& path, int error) {
  QString text = QStringLiteral("不能建立文件%1").arg(QString::fromStdString(path));
  if (error != 0) text += QStringLiteral(":") + QString::fromLocal8Bit(std::strerror(error));
  report(text);
}

// Creates a DBF with `fields` beside `path`, lets fill() write its records,
// and renames it over `path` only when fill() and the close succeeded.
bool createWhole(const std::string& path, const Field4info& fields, const std::function<bool(Data4*)>& fill) {
  const std::string target = os::resolveCase(path);
  std::string temp;
  const int fd = dbf::createTempBeside(target, temp);
  if (fd < 0) {
    reportCreateFailed(path, errno);
    return false;
  }
  ::close(fd);
  const std::string tempMemo = dbf::replaceExtension(temp, ".FPT");
  auto discard = [&] {
    ::unlink(temp.c_str());
    ::unlink(tempMemo.c_str());
  };
  Code4 settings;
  settings.safety = 0;
  settings.errOff = 1;
  errno = 0;
  Data4* out = d4create(settings, temp.c_str(), fields);
  if (!out) {
    const int error = errno;
    discard();
    reportCreateFailed(path, error);
    return false;
  }
  d4bulkAppend(out, 1);  // renamed in only when complete
  errno = 0;
  const bool filled = fill(out);
  const bool closed = d4close(out) == 0 && settings.errorCode >= 0;
  bool placed = filled && closed;
  int error = placed ? 0 : errno;
  if (placed && os::fileExists(tempMemo)) {
    // A table and its memo file go in together.
    os::FileCommit commit(os::directoryOf(target));
    commit.replace(tempMemo, dbf::replaceExtension(target, ".FPT"));
    commit.replace(temp, target);
    placed = commit.commit();
    if (!placed) error = errno;
  } else if (placed) {
    placed = dbf::commitTempFile(temp, target);
    if (!placed) error = errno;
  }
  if (!placed) {
    discard();
    reportCreateFailed(path, error);
    return false;
  }
  return true;
}

// Appends a record with the texts of the source fields from..to (by
// position) into the target's fields from `at` on.
bool appendCopy(Data4* out, const std::vector<std::pair<Data4*, std::pair<int, int>>>& parts) {
  if (d4appendStart(out, 0) < 0 || d4blank(out) < 0) return false;
  int j = 1;
  for (const auto& [src, range] : parts)
    for (int k = range.first; k <= range.second; ++k, ++j)
      if (src) d4fieldJ(out, j)->assign(d4fieldJ(src, k)->str());
  return d4append(out) >= 0;
}

std::string trimmedField(Data4* data, int j) {
  Field4* f = d4fieldJ(data, j);
  return f ? text::trim(f->str()) : std::string();
}

// The unit register opened for one transfer, with every code's record.
struct Register {
  Code4 settings;
  Data4* file = nullptr;
  std::map<std::string, long> records;  // trimmed code -> record number

  bool open(const std::string& path) {
    settings.safety = 0;
    file = d4open(settings, path.c_str());
    if (!file || settings.errorCode < 0) return false;
    for (long r = 1; r <= d4recCount(file); ++r)
      if (d4go(file, r) == 0) records.try_emplace(trimmedField(file, 1), r);
    return true;
  }
  // Positions the register on the unit's record; false when it has none.
  bool seek(const std::string& code) {
    const auto it = records.find(code);
    return it != records.end() && d4go(file, it->second) == 0;
  }
};

int writeFaultAfter = -1;

}  // namespace

int& importWriteFaultAfter() { return writeFaultAfter; }

bool isPlainCopyFile(const std::string& dataFileName) {
  const std::string name = upper(std::filesystem::path(dataFileName).filename().string());
  return name.find("SDC") != std::string::npos || name.find("VTTAL.DBF") != std::string::npos ||
         name.find("MDC") != std::string::npos;
}

bool exportPlainData(INPUTKnl& kernel, const std::string& path) {
  Data4* data = kernel.dataFile;
  if (!data) return false;
  const int n = d4numFields(data);
  const KernelPlace place = saveKernelPlace(kernel);
  meter progress(0, 0, 0, 0, QStringLiteral("正在转出数据..."), static_cast<double>(d4recCount(data)));
  const bool ok = createWhole(path, Field4info(*data), [&](Data4* out) {
    long done = 0;
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
      if (!appendCopy(out, {{data, {1, n}}})) return false;
      progress.setPos(static_cast<double>(++done));
    }
    return true;
  });
  restoreKernelPlace(kernel, place);
  return ok;
}

bool exportUnitData(const TransferContext& context, const std::string& path) {
  INPUTKnl* kernel = context.kernel;
  if (!kernel || !kernel->dataFile) return false;
  Data4* data = kernel->dataFile;
  Register reg;
  if (!reg.open(context.registerPath)) return false;  // the engine has said why
  const int n = d4numFields(data), m = d4numFields(reg.file);
  Field4info fields(*data);
  for (int k = 2; k <= m; ++k) fields.add(*d4fieldJ(reg.file, k));

  const KernelPlace place = saveKernelPlace(*kernel);
  meter progress(0, 0, 0, 0, QStringLiteral("正在转出数据..."), static_cast<double>(d4recCount(data)));
  const bool ok = createWhole(path, fields, [&](Data4* out) {
    long done = 0;
    for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1)) {
      // Every row takes its own unit's register fields; a unit missing
      // from the register leaves them blank.
      Data4* unit = reg.seek(trimmedField(data, 1)) ? reg.file : nullptr;
      if (!appendCopy(out, {{data, {1, n}}, {unit, {2, m}}})) return false;
      progress.setPos(static_cast<double>(++done));
    }
    return true;
  });
  restoreKernelPlace(*kernel, place);
  return ok;
}

namespace {

// A value that would not survive the field it goes to: a number the field
// is too narrow for (or no number at all), or a text longer than the field.
bool fitsField(Field4* target, const std::string& raw) {
  const std::string t = text::trim(raw);
  if (t.empty()) return true;
  switch (target->type()) {
    case 'N':
    case 'F': {
      const std::optional<double> v = dbf::parseNumber(t);
      return v && dbf::formatNumber(*v, target->len(), target->decimals()).has_value();
    }
    case 'C':
      return text::trimRight(raw).size() <= static_cast<std::size_t>(target->len());
    default:
      return true;
  }
}

// Counts a record write of an import; false once the writes are to fail (tests).
class WriteCount {
 public:
  bool write() { return writeFaultAfter < 0 || writes_++ < writeFaultAfter; }

 private:
  int writes_ = 0;
};

// Assigns texts to the fields from `first` on; false when the engine refused one.
bool assignAll(Data4* file, int first, const std::vector<std::string>& texts) {
  for (std::size_t k = 0; k < texts.size(); ++k)
    if (d4fieldJ(file, first + static_cast<int>(k))->assign(texts[k]) < 0) return false;
  return true;
}

bool appendRecord(Data4* file, const std::vector<std::string>& texts) {
  return d4appendStart(file, 0) >= 0 && d4blank(file) >= 0 && assignAll(file, 1, texts) && d4append(file) >= 0;
}

std::string keyOf(const std::vector<std::string>& fields, int keyCount) {
  std::string key;
  for (int j = 0; j < keyCount && j < static_cast<int>(fields.size()); ++j)
    key += text::trim(fields[static_cast<std::size_t>(j)]) + '\x01';
  return key;
}

}  // namespace

bool importUnitData(const TransferContext& context, const std::string& path) {
  INPUTKnl* kernel = context.kernel;
  if (!kernel || !kernel->dataFile || !kernel->unitList) return false;
  Data4* data = kernel->dataFile;
  Data4* units = kernel->unitList;
  Register reg;
  if (!reg.open(context.registerPath)) return false;  // the engine has said why
  Code4 settings;
  Data4* in = d4open(settings, path.c_str());
  if (!in || settings.errorCode < 0) return false;  // the engine has said why

  // The structure: the data file's fields, then the register's from the second.
  const int n = d4numFields(data), m = d4numFields(reg.file);
  std::vector<std::string> names;
  for (int j = 1; j <= n; ++j) names.push_back(upper(f4name(d4fieldJ(data, j))));
  for (int k = 2; k <= m; ++k) names.push_back(upper(f4name(d4fieldJ(reg.file, k))));
  bool same = d4numFields(in) == static_cast<int>(names.size());
  for (int j = 1; same && j <= d4numFields(in); ++j) same = upper(f4name(d4fieldJ(in, j))) == names[static_cast<std::size_t>(j - 1)];
  if (!same) {
    report(QStringLiteral("结构不匹配,不能接收!"));
    return false;
  }

  // Every record read and checked before anything changes.
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> tooWide;
  auto checkFit = [&](Field4* target, const std::string& raw) {
    if (!fitsField(target, raw) && std::find(tooWide.begin(), tooWide.end(), f4name(target)) == tooWide.end())
      tooWide.push_back(f4name(target));
  };
  for (int rc = d4top(in); rc == 0; rc = d4skip(in, 1)) {
    std::vector<std::string> r;
    for (int j = 1; j <= d4numFields(in); ++j) r.push_back(d4fieldJ(in, j)->str());
    for (int j = 1; j <= n; ++j) checkFit(d4fieldJ(data, j), r[static_cast<std::size_t>(j - 1)]);
    for (int k = 2; k <= m; ++k) checkFit(d4fieldJ(reg.file, k), r[static_cast<std::size_t>(n + k - 2)]);
    records.push_back(std::move(r));
  }
  if (!tooWide.empty()) {
    std::string list;
    for (const std::string& f : tooWide) list += (list.empty() ? "" : ",") + f;
    report(QStringLiteral("数据超出字段%1的宽度,不能接收!").arg(QString::fromStdString(list)));
    return false;
  }

  // Where each unit row, each unit and each register entry is now.
  const int keyFields = std::max(1, kernel->firstDataField - 1);
  const KernelPlace place = saveKernelPlace(*kernel);
  const long unitRec = d4recNo(units);
  std::map<std::string, long> rowRecords;
  std::map<std::string, bool> unitHasRows, unitListed;
  for (long r = 1; r <= d4recCount(data); ++r) {
    if (d4go(data, r) != 0) continue;
    std::vector<std::string> key;
    for (int j = 1; j <= keyFields; ++j) key.push_back(d4fieldJ(data, j)->str());
    rowRecords.try_emplace(keyOf(key, keyFields), r);
    unitHasRows[trimmedField(data, 1)] = true;
  }
  for (long r = 1; r <= d4recCount(units); ++r)
    if (d4go(units, r) == 0) unitListed[trimmedField(units, 1)] = true;

  meter progress(0, 0, 0, 0, QStringLiteral("正在转入数据..."), static_cast<double>(records.size()));
  // The three files change in place under one commit: a failure or a crash
  // leaves them all as they were.
  os::FileCommit commit(os::directoryOf(d4fileName(data)));
  for (Data4* f : {data, units, reg.file}) commit.keep(d4fileName(f));
  WriteCount log;
  const int nameField = d4fieldNumber(in, context.baseTable ? "SA02" : "MA02");
  bool ok = commit.begin();
  std::string lastUnit;
  long unitsDone = 0;
  for (const auto& r : records) {
    if (!ok) break;
    const std::string code = text::trim(r[0]);
    const std::vector<std::string> dataPart(r.begin(), r.begin() + n);
    if (code != lastUnit) {
      lastUnit = code;
      progress.setPos(static_cast<double>(++unitsDone));
      if (!reg.records.count(code)) {
        std::vector<std::string> entry{code};
        entry.insert(entry.end(), r.begin() + n, r.end());
        ok = log.write() && appendRecord(reg.file, entry);
        reg.records[code] = d4recCount(reg.file);
      }
      if (ok && !unitHasRows[code] && !unitListed[code]) {
        std::vector<std::string> entry{code, nameField > 0 ? r[static_cast<std::size_t>(nameField - 1)] : ""};
        if (context.baseTable)
          entry.push_back("1");
        else
          entry.insert(entry.end(), {"1", "1"});
        ok = log.write() && appendRecord(units, entry);
        unitListed[code] = true;
      }
    }
    if (!ok) break;
    const auto found = rowRecords.find(keyOf(dataPart, keyFields));
    if (found != rowRecords.end()) {
      ok = log.write() && d4go(data, found->second) == 0 && assignAll(data, 1, dataPart) && d4flush(data) >= 0;
    } else {
      ok = log.write() && appendRecord(data, dataPart);
      if (ok) rowRecords[keyOf(dataPart, keyFields)] = d4recCount(data);
    }
    if (!ok) break;
  }
  if (ok) ok = d4flush(data) >= 0 && d4flush(units) >= 0;
  if (ok) {
    // Closed inside the commit: its close writes the header.
    ok = d4close(reg.file) >= 0;
    reg.file = nullptr;
  }
  ok = ok && commit.commit();
  if (!ok) {
    // Every file as it was; the open ones read it anew.
    commit.rollback();
    for (Data4* f : {data, units, reg.file})
      if (f) d4reload(f);
  }
  if (unitRec >= 1 && unitRec <= d4recCount(units)) d4go(units, unitRec);
  restoreKernelPlace(*kernel, place);
  if (!ok) report(QStringLiteral("数据转入失败,数据没有改动!"));
  return ok;
}
