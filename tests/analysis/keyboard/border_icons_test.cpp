// The Quelvora dialogs with a single border and no border icons ask the
// window system for a caption only (no system menu, no minimise, maximise or
// close box) and keep their size.
#include "analysis/fxdef/fxnew_form.h"
#include "analysis/run/fx_set_form.h"
#include "analysis/stats/fx_range_form.h"
#include "analysis/stats/stat_view_form.h"
#include "analysis/transcription/guolu_init_form.h"
#include "analysis/transcription/guqi_init_form.h"
#include "analysis/transcription/year_form.h"
#include "support/border_icons.h"

#include <string>

namespace {

using namespace quelvora;
using testsupport::makeForm;

TEST(BorderIcons, TheDialogsWithoutBorderIconsAskForACaptionOnlyAndKeepTheirSize) {
  testsupport::expectNoBorderIcons({
      {"分析表注册", makeForm<TFxNewForm>(1, std::string("BOX1"), nullptr)},
      {"数据提取初始设置", makeForm<TFXSetForm>(nullptr, nullptr)},
      {"设置图形分析范围", makeForm<TFXRangeForm>(nullptr)},
      {"统计量浏览", makeForm<TStatViewForm>(nullptr, nullptr)},
      {"固定过录表初始化", makeForm<TGuoLuInitForm>(nullptr)},
      {"期别过录表初始化", makeForm<TGuQIInitForm>(nullptr)},
      {"选择要过录的年度", makeForm<TYearForm>(nullptr)},
  });
}

}  // namespace
