#include "exchange/receive/standard_receive.h"

#include "data/system/messages.h"
#include "exchange/package/package_reader.h"
#include "exchange/package/work_file.h"
#include "exchange/receive/unit_code_rule.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/number_text.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/period_files/staged_files.h"

#include <QString>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace receive {

namespace {

void refuse(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

QString gbText(const std::string& gb) { return text::decode(gb); }

bool sameText(const std::string& a, const std::string& b) {
  return QString::fromLatin1(a.c_str()).compare(QString::fromLatin1(b.c_str()), Qt::CaseInsensitive) == 0;
}

// Types a member field may carry into a target field.
bool typesFit(char from, char to) {
  auto cls = [](char t) { return t == 'F' ? 'N' : t; };
  return cls(from) == cls(to);
}

// Opens a DBF for reading, quietly.
struct ReadFile {
  Code4 settings;
  Data4* data = nullptr;
  explicit ReadFile(const std::string& path) {
    settings.errOpen = 0;
    settings.errOff = 1;
    settings.autoOpen = 0;
    if (auto found = os::findExisting(path); found && os::fileExists(*found))
      data = d4open(settings, found->c_str());
  }
  ~ReadFile() { d4close(data); }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
};

// Record number of the first row whose field 1 holds the code, 0 when none.
long findUnit(Data4* data, const std::string& code) {
  for (int rc = d4top(data); rc == 0; rc = d4skip(data, 1))
    if (text::trim(d4fieldJ(data, 1)->str()) == code) return d4recNo(data);
  return 0;
}

// One member to merge: the extracted copy and, for every member field, the
// target field it goes to.
struct Merge {
  std::unique_ptr<package::WorkFile> member;
  std::vector<int> targetField;  // index by member field - 1
};

// A row to add to a register or a period's unit list: field values by name
// (or "#n" for field n), and what to set on rows already there.
struct RegisterEdit {
  std::vector<std::pair<std::string, std::string>> append;  // empty: nothing to append
  std::string statWhenFound;                               // empty: leave found rows
};

struct Plan {
  std::map<std::string, Merge> merges;           // target path -> member
  std::map<std::string, RegisterEdit> registers;  // register path -> edit
  std::map<std::string, bool> unitKnown;          // register path -> unit there or accepted
};

bool ask(const QString& text) {
  ui::errorBeep();
  return askConfirm(text, QStringLiteral("是"), QStringLiteral("否")) == 1;
}

void setValue(Data4* data, const std::string& field, const std::string& value) {
  Field4* f = field.size() > 1 && field[0] == '#' ? d4fieldJ(data, std::stoi(field.substr(1)))
                                                   : d4field(data, field.c_str());
  if (f) f->assign(value);
}

// The register checks before a data member ("MDATA.DBF" or "SDATA.DBF");
// other members pass. False when the member is skipped (declined, or the
// period keeps no unit list for it: both told here).
bool checkSendingUnit(Plan& plan, const StandardReceive& job, const packEntry& e, const std::string& yearDir,
                      const std::string& periodDir, const std::string& unitAPath, bool& failed) {
  const bool comp = sameText(e.memberName, "MDATA.DBF");
  if (!comp && !sameText(e.memberName, "SDATA.DBF")) return true;
  const std::string code = job.unitCode;
  const QString name = gbText(job.unitName);

  const std::string regPath = os::joinPath(yearDir, comp ? "MLIST.DBF" : "SLIST.DBF");
  if (!plan.unitKnown.count(regPath)) {
    ReadFile reg(regPath);
    if (!reg.data) return false;
    if (findUnit(reg.data, code)) {
      plan.unitKnown[regPath] = true;
    } else {
      const QString q = comp ? QStringLiteral("综合单位列表库中没有\r\n<%1>单位\r\n自动添加吗?").arg(name)
                             : QStringLiteral("基层单位列表总库中没有\r\n<%1>单位\r\n自动添加吗?").arg(name);
      if (!ask(q)) return false;
      RegisterEdit edit;
      if (!comp) {
        // The sender's own register row, by field name.
        ReadFile unitA(unitAPath);
        if (!unitA.data || d4top(unitA.data) != 0) return false;
        for (int f = 1; f <= d4numFields(unitA.data); ++f)
          edit.append.emplace_back(d4fieldJ(unitA.data, f)->name(), d4fieldJ(unitA.data, f)->str());
      }
      edit.append.emplace_back("#1", code);
      edit.append.emplace_back("#2", job.unitName);
      edit.append.emplace_back("#3", job.unitName);
      plan.registers[regPath] = edit;
      plan.unitKnown[regPath] = true;
    }
  }

  const std::string listPath = os::joinPath(periodDir, comp ? "MSELE.DBF" : "SSELE.DBF");
  ReadFile list(listPath);
  if (!list.data) {
    refuse(comp ? QStringLiteral("不能接收 <%1> 到综合汇总表!").arg(gbText(e.tableName))
                : QStringLiteral("不能接收表号为%1的基层表!").arg(QString::fromStdString(e.tableCode)));
    return false;
  }
  if (d4numFields(list.data) < (comp ? 4 : 3)) {
    failed = true;
    return false;
  }
  RegisterEdit edit;
  if (findUnit(list.data, code)) {
    if (!comp) return true;
    edit.statWhenFound = "2";
  } else {
    if (!ask(QStringLiteral("表%1填报单位库中,\r\n没有<%2>单位,\r\n添加此单位吗?")
                 .arg(gbText(e.tableName), gbText(text::trim(job.unitName)))))
      return false;
    if (comp)
      edit.append = {{"MA01", code}, {"MA02", job.unitName}, {"HZ", "1"}, {"STAT", "2"}};
    else
      edit.append = {{"SA01", code}, {"SA02", job.unitName}, {"STAT", "2"}};
  }
  plan.registers[listPath] = edit;
  return true;
}

// Why a member cannot be merged.
enum class MergeProblem {
  none,
  damaged,      // the member cannot be extracted or read
  misfit,       // its fields do not fit the target's structure
  noTarget,     // this installation has no such period file
  targetUnread  // the period file cannot be read
};

// Extracts the member and maps its fields onto the target's by name.
MergeProblem prepareMerge(package::PackageReader& reader, std::size_t index, const std::string& target,
                          const std::string& workDir, Merge& merge, std::string& why) {
  merge.member = package::WorkFile::create(workDir, "FCOL", ".DBF");
  if (!merge.member || !reader.extract(index, merge.member->path())) {
    why = "cannot extract " + reader.entries()[index].memberName;
    return MergeProblem::damaged;
  }
  ReadFile member(merge.member->path());
  ReadFile into(target);
  if (!member.data) {
    why = "member " + reader.entries()[index].memberName + " is no readable table";
    return MergeProblem::damaged;
  }
  if (!into.data || d4numFields(into.data) < 2) {
    why = "target " + target + " cannot be read";
    return os::fileExists(target) ? MergeProblem::targetUnread : MergeProblem::noTarget;
  }
  // A member must be a whole table: every record readable.
  for (int rc = d4top(member.data); rc != r4eof; rc = d4skip(member.data, 1)) {
    if (rc != 0) {
      why = "member records cannot be read";
      return MergeProblem::damaged;
    }
  }
  const std::string key = d4fieldJ(into.data, 1)->name();
  for (int j = 1; j <= d4numFields(member.data); ++j) {
    Field4* from = d4fieldJ(member.data, j);
    const int to = d4fieldNumber(into.data, from->name());
    if (to < 1 || !typesFit(from->type(), d4fieldJ(into.data, to)->type()) ||
        (to == 1 && key != from->name())) {
      why = "member field " + std::string(from->name()) + " does not fit " + target;
      return MergeProblem::misfit;
    }
    merge.targetField.push_back(to);
  }
  // A number its target field is too narrow for could only be written
  // blank: such a member does not fit this installation's table either.
  for (int rc = d4top(member.data); rc == 0; rc = d4skip(member.data, 1)) {
    if (d4deleted(member.data)) continue;
    for (int j = 1; j <= d4numFields(member.data); ++j) {
      Field4* from = d4fieldJ(member.data, j);
      Field4* to = d4fieldJ(into.data, merge.targetField[static_cast<std::size_t>(j) - 1]);
      const bool numbers = (to->type() == 'N' || to->type() == 'F') && (from->type() == 'N' || from->type() == 'F');
      if (!numbers || (to->len() == from->len() && to->decimals() == from->decimals())) continue;
      if (text::trim(from->str()).empty() || dbf::formatNumber(from->getDouble(), to->len(), to->decimals()))
        continue;
      why = "member field " + std::string(from->name()) + " holds a number too wide for " + target;
      return MergeProblem::misfit;
    }
  }
  return MergeProblem::none;
}

// Writes the new content of path beside it through staged: old rows copied
// as they are, with fill deciding what changes.
using Fill = std::function<bool(Data4* old, Data4* fresh)>;
bool rewrite(StagedFiles& staged, const std::string& path, const Fill& fill) {
  ReadFile old(path);
  if (!old.data) return false;
  Data4* fresh = staged.stage(path, Field4info(*old.data));
  return fresh && fill(old.data, fresh);
}

bool copyRow(Data4* old, Data4* fresh) {
  return d4recWidth(old) == d4recWidth(fresh) && d4appendRecord(fresh, d4record(static_cast<const Data4*>(old))) == 0;
}

bool appendMemberRows(const Merge& merge, Data4* fresh, const std::string& code) {
  ReadFile member(merge.member->path());
  if (!member.data) return false;
  for (int rc = d4top(member.data); rc == 0; rc = d4skip(member.data, 1)) {
    if (d4deleted(member.data)) continue;
    if (d4appendStart(fresh, 0) != 0 || d4blank(fresh) != 0) return false;
    for (std::size_t j = 0; j < merge.targetField.size(); ++j)
      d4fieldJ(fresh, merge.targetField[j])->assignField(*d4fieldJ(member.data, static_cast<int>(j) + 1));
    d4fieldJ(fresh, 1)->assign(code);
    if (d4append(fresh) != 0) return false;
  }
  return true;
}

// The unit's rows replaced where its first row stood (appended when it had
// none); every other row stays as it was.
Fill mergeFill(const Merge& merge, const std::string& code) {
  return [&merge, code](Data4* old, Data4* fresh) {
    bool placed = false;
    for (int rc = d4top(old); rc == 0; rc = d4skip(old, 1)) {
      if (text::trim(d4fieldJ(old, 1)->str()) == code) {
        if (!placed && !appendMemberRows(merge, fresh, code)) return false;
        placed = true;
      } else if (!copyRow(old, fresh)) {
        return false;
      }
    }
    return placed || appendMemberRows(merge, fresh, code);
  };
}

Fill registerFill(const RegisterEdit& edit, const std::string& code) {
  return [&edit, code](Data4* old, Data4* fresh) {
    bool found = false;
    for (int rc = d4top(old); rc == 0; rc = d4skip(old, 1)) {
      if (!copyRow(old, fresh)) return false;
      if (text::trim(d4fieldJ(old, 1)->str()) != code) continue;
      found = true;
      if (!edit.statWhenFound.empty()) {
        setValue(fresh, "STAT", edit.statWhenFound);
        if (d4flush(fresh) != 0) return false;
      }
    }
    if (found || edit.append.empty()) return true;
    if (d4appendStart(fresh, 0) != 0 || d4blank(fresh) != 0) return false;
    for (const auto& [field, value] : edit.append) setValue(fresh, field, value);
    return d4append(fresh) == 0;
  };
}

}  // namespace

std::optional<package::Kind> standardKindOf(const packTrailer& trailer) {
  const auto kind = package::kindOfText(trailer.kind);
  if (kind == package::Kind::standard || kind == package::Kind::compCollect || kind == package::Kind::baseCollect)
    return kind;
  return std::nullopt;
}

ReceiveOutcome receiveStandard(const StandardReceive& job) {
  ReceiveOutcome out;
  const UnitCodeCheck checked = checkUnitCode(std::string_view(job.unitCode), UnitCodeRule::standardUnpack);
  if (!checked.accepted()) {
    refuse(checked.refusal);
    out.result = ReceiveResult::badCode;
    return out;
  }
  const std::string& code = checked.code;
  package::PackageReader reader;
  if (!reader.open(job.imagePath)) {
    out.result = ReceiveResult::notPackage;
    out.why = reader.why();
    return out;
  }
  const auto kind = standardKindOf(reader.trailer());
  if (!kind) {
    refuse(QStringLiteral("不是数据包,不能接收数据!"));
    out.result = ReceiveResult::notPackage;
    return out;
  }
  const package::KindInfo& info = package::kindInfo(*kind);
  StandardReceive edited = job;
  edited.unitCode = code;

  // The sender's register row of a collection package of a base unit.
  std::unique_ptr<package::WorkFile> unitA;
  if (*kind == package::Kind::baseCollect && reader.entries().size() > 1) {
    unitA = package::WorkFile::create(job.workDir, "UNITA", ".DBF");
    if (!unitA || !reader.extract(1, unitA->path())) unitA.reset();
  }

  auto badMember = [&](const std::string& why) {
    refuse(QStringLiteral("数据包已损坏,不能解包!"));
    out.result = ReceiveResult::badMember;
    out.why = why;
    return out;
  };

  // Every chosen member is checked against its period file first: a
  // package that cannot be received whole is refused before any question.
  struct Chosen {
    std::size_t index;
    std::string yearDir;
    std::string periodDir;
    std::string target;
    Merge merge;
  };
  std::vector<Chosen> chosen;
  std::set<std::string> targets;
  const auto& entries = reader.entries();
  for (std::size_t i = static_cast<std::size_t>(info.firstDataEntry); i < entries.size(); ++i) {
    const packEntry& e = entries[i];
    if (job.chosen && !job.chosen(e)) continue;
    // Everything the entry names becomes part of a path: checked first.
    if (!os::isTableCode(e.tableCode) || !os::isYear(e.year) || !os::isPeriod(e.period))
      return badMember("entry " + std::to_string(i) + " names no table period");
    const bool known = sameText(e.memberName, info.dataMember) || sameText(e.memberName, info.twinMember);
    if (!known) return badMember("member " + e.memberName + " is not one of this kind's");
    const auto yearDir = os::joinInside(job.installDir, e.year);
    const auto periodDir = os::joinInside(job.installDir, e.year + "/" + e.tableCode + "/" + e.period);
    if (!yearDir || !periodDir) return badMember("entry " + std::to_string(i) + " leaves the installation");
    const std::string target = os::resolveCase(os::joinPath(*periodDir, e.memberName));
    if (!targets.insert(target).second) return badMember("member " + e.memberName + " given twice");

    Chosen c{i, *yearDir, *periodDir, target, Merge{}};
    std::string why;
    const QString table = QString::fromStdString(e.tableCode);
    const QString period = QString::fromStdString(e.period);
    const QString member = QString::fromStdString(e.memberName);
    switch (prepareMerge(reader, i, target, job.workDir, c.merge, why)) {
      case MergeProblem::none:
        break;
      case MergeProblem::damaged:
        return badMember(why);
      case MergeProblem::misfit:
        refuse(QStringLiteral("数据包中表%1第%2期的%3与本单位的表结构不同,不能解包!").arg(table, period, member));
        out.result = ReceiveResult::badMember;
        out.why = why;
        return out;
      case MergeProblem::noTarget:
      case MergeProblem::targetUnread:
        refuse(os::fileExists(target)
                   ? QStringLiteral("本单位表%1第%2期的%3不能读取,不能解包!").arg(table, period, member)
                   : QStringLiteral("本单位没有表%1第%2期的数据文件,不能解包!").arg(table, period));
        out.result = ReceiveResult::failed;
        out.why = why;
        return out;
    }
    chosen.push_back(std::move(c));
  }

  // Then the register questions, member by member; a declined unit's
  // member is left out.
  Plan plan;
  for (Chosen& c : chosen) {
    const packEntry& e = entries[c.index];
    bool failed = false;
    if (!checkSendingUnit(plan, edited, e, c.yearDir, c.periodDir, unitA ? unitA->path() : std::string(), failed)) {
      if (failed) return badMember("unit list of " + e.tableCode + " cannot take units");
      continue;
    }
    plan.merges.emplace(c.target, std::move(c.merge));
  }

  // Nothing has changed so far. Now every new content beside its place,
  // then all of them swapped in together.
  Code4 settings;
  settings.errOpen = 0;
  settings.errOff = 1;
  StagedFiles staged(settings);
  bool ok = true;
  for (const auto& [path, merge] : plan.merges) {
    if (!StagedFiles::writable(path)) ok = false;
    ok = ok && rewrite(staged, path, mergeFill(merge, code));
  }
  for (const auto& [path, edit] : plan.registers) {
    if (!StagedFiles::writable(path)) ok = false;
    ok = ok && rewrite(staged, path, registerFill(edit, code));
  }
  if (!ok || !staged.commit()) {
    staged.discard();
    refuse(QStringLiteral("数据写入失败,接收的数据没有保存!"));
    out.result = ReceiveResult::failed;
    out.why = "a file could not be written";
    return out;
  }
  out.result = ReceiveResult::received;
  out.membersMerged = static_cast<int>(plan.merges.size());
  return out;
}

bool changeEntries(const std::string& imagePath, const std::string& installDir, const std::string& code,
                   const std::string& year, const std::string& period, const std::string& newYear,
                   const std::string& newPeriod) {
  const bool yearChange = !newYear.empty();
  const std::string toYear = yearChange ? newYear : year;
  const std::string toPeriod = yearChange ? period : newPeriod;
  auto invalid = [yearChange] {
    refuse(yearChange ? QStringLiteral("修改年度无效!") : QStringLiteral("修改期别无效!"));
    return false;
  };
  if (!os::isYear(toYear) || !os::isPeriod(toPeriod) || !os::isTableCode(code)) return invalid();
  package::PackageReader reader;
  if (!reader.open(imagePath, true)) return false;
  std::vector<packEntry> entries = reader.entries();
  for (std::size_t i = 1; i < entries.size(); ++i) {
    packEntry& e = entries[i];
    if (!sameText(e.tableCode, code) || !sameText(e.year, year) || !sameText(e.period, period)) continue;
    e.year = toYear;
    e.period = toPeriod;
    const bool exempt = yearChange && (sameText(e.memberName, "SDC1.DBF") || sameText(e.memberName, "MDC1.DBF"));
    const auto dir = os::joinInside(installDir, toYear + "/" + e.tableCode + "/" + toPeriod);
    if (!dir) return invalid();
    if (!exempt && !os::fileExists(os::joinPath(*dir, e.memberName))) return invalid();
  }
  return reader.rewriteDirectory(entries);
}

}  // namespace receive
