#include "analysis/stats/stat_view_form.h"

#include "data/system/messages.h"

#include <QString>

namespace quelvora {

void ShowStatViewForm(Data4*) { showInfo(QStringLiteral("此功能尚未完成!")); }

}  // namespace quelvora
