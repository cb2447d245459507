#pragma once
// The filter that shows the codes of one level of a classification variable's
// code hierarchy under one parent code.
#include "data/classify/ivar_item.h"

#include <string>
#include <string_view>

// The filter text for level `level` (from 0) of `item`, the parent prefix taken
// from the first segStart[level] characters of `code`; `varField` holds the
// variable letter and `codeField` the code in the code list. Empty when the
// level is outside the variable's segments.
//  - level 0: the codes whose part after the first segment is all zeros
//    (for a variable of one segment, every code of the variable);
//  - a middle level: the codes under the prefix whose segment is not all
//    zeros and whose later part is all zeros;
//  - the last level: the codes under the prefix whose last segment is not all zeros.
std::string codeLevelFilter(const ivarItem& item, int level, std::string_view code, std::string_view varField,
                            std::string_view codeField);
