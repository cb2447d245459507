/*
 * A code table keeps its converted texts in texts_ and points each entry at one of them. entries_
 * is built only after texts_ is complete, so the pointers stay valid. tableListCodes keeps one
 * static table for each of three columns.
 */
#include "data/grid/code_table.h"

#include "platform/text/gb2312.h"

CodeTable::CodeTable(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  texts_.reserve(pairs.size());
  for (const auto& [stored, shown] : pairs) texts_.push_back(text::gbLiteral(shown));
  std::size_t k = 0;
  for (const auto& pair : pairs) entries_.push_back({pair.first, texts_[k++].c_str()});
  entries_.push_back({nullptr, nullptr});
}

m_Code* tableListCodes(int column) {
  static CodeTable baseKinds{{"0", "无基层表"}, {"1", "只有一行"}, {"2", "同综合表"}};
  static CodeTable dataKinds{{"1", "当期数据"}, {"2", "累计数据"}};
  static CodeTable reported{{"1", "是"}, {"2", "否"}};
  switch (column) {
    case 3: return baseKinds.codes();
    case 4: return dataKinds.codes();
    case 5: return reported.codes();
    // Any other column has no code table.
    default: return nullptr;
  }
}
