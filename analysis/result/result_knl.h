#pragma once
// ResultKnl: the data kernel of a result browser. The unit list is the page
// table SELE.DBF and every page is one unit; the data file is the result
// Total.dbf, whose values start at field 5 (SA01, the row name, LN and
// isDetail come first).
#include "data/kernel/input_knl.h"

namespace quelvora {

class ResultKnl : public INPUTKnl {
 public:
  ResultKnl();
  // One column per field from field 5 on, named after the field; the
  // display decimals and multiplier of field i are those of column item
  // i - 4 (the i - 4th record of COL.DBF beside the data file), by position.
  int makeFieldList() override;
};

}  // namespace quelvora
