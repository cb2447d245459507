#pragma once
// What the forms that list the analysis tables of a data box share: opening
// the registry with its refusal, and the registry grid with its display
// codes.
#include <string>

class Code4;
class Data4;
class QWidget;
class TCBGrid;

namespace quelvora {

// Opens <work>/<box>/FXREG.DBF (created when missing, blank numbers
// removed). Null after the beep and "请先运行分析初始化!" when it cannot be
// opened or created.
Data4* openRegistryOrSay(Code4& settings, const std::string& box);

// A grid on panel (whose layout takes it) over the registry: columns 3 to 6
// show their codes as texts, nothing is edited in place, the first record
// is current.
TCBGrid* makeRegistryGrid(QWidget* panel, Data4* registry);

}  // namespace quelvora
