#include "analysis/stats/fx_chart_form.h"

#include "data/system/messages.h"

#include <QString>

namespace quelvora {

void ShowFXChartForm(Data4*) { showInfo(QStringLiteral("此功能尚未完成!")); }

}  // namespace quelvora
