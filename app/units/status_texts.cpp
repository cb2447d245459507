#include "app/units/status_texts.h"

#include "data/grid/code_table.h"
#include "platform/text/gb2312.h"

#include <QString>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace zemb {

m_Code* statusCodes() {
  // The grid compares the field as stored: a blank status is one blank.
  static CodeTable t{{"0", "未录好"}, {" ", "未录好"}, {"1", "已录入,校核不平"}, {"2", "已录好,校核通过"}};
  return t.codes();
}

m_Code* aggregationCodes() {
  static CodeTable t{{"0", "不参加汇总"}, {"1", "参加汇总"}};
  return t.codes();
}

}  // namespace zemb
