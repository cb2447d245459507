#include "app/units/status_texts.h"

#include "data/grid/m_code.h"
#include "platform/text/gb2312.h"

#include <QString>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zemb {

namespace {

struct CodeTable {
  std::vector<std::string> texts;
  std::vector<m_Code> entries;
};

m_Code* makeCodeTable(CodeTable& table, std::initializer_list<std::pair<const char*, const char*>> pairs) {
  for (const auto& [stored, shown] : pairs) table.texts.push_back(*text::encode(QString::fromUtf8(shown)));
  std::size_t k = 0;
  for (const auto& pair : pairs) table.entries.push_back({pair.first, table.texts[k++].c_str()});
  table.entries.push_back({nullptr, nullptr});
  return table.entries.data();
}

}  // namespace

m_Code* statusCodes() {
  static CodeTable t;
  // The grid compares the field as stored: a blank status is one blank.
  static m_Code* codes =
      makeCodeTable(t, {{"0", "未录好"}, {" ", "未录好"}, {"1", "已录入,校核不平"}, {"2", "已录好,校核通过"}});
  return codes;
}

m_Code* aggregationCodes() {
  static CodeTable t;
  static m_Code* codes = makeCodeTable(t, {{"0", "不参加汇总"}, {"1", "参加汇总"}});
  return codes;
}

}  // namespace zemb
