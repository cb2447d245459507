#pragma once
// The year's code lists with each variable's letter followed by two blanks:
// H (2+2+3 digits) on three levels and Q (2+4) on two.
#include "data/system/system_info.h"
#include "platform/text/gb2312.h"
#include "support/dbf_tables.h"

#include <QString>

namespace directtest {

inline void writeCodeLists() {
  auto gb = [](const char* utf8) { return *text::encode(QString::fromUtf8(utf8)); };
  testsupport::writeDbf(makeYearPath("ICODE.DBF"), {{"IB01", 'C', 3}, {"IB02", 'C', 9}, {"IB03", 'C', 40}},
                        std::vector<std::vector<std::string>>{{"H", "1300000", gb("工业")},
                                                              {"H", "1302000", gb("制造业")},
                                                              {"H", "1302001", gb("机械")},
                                                              {"Q", "110000", gb("北京")},
                                                              {"Q", "110100", gb("东城")},
                                                              {"Q", "110200", gb("西城")}});
}

}  // namespace directtest
