// Return from the first field of every dialog of the Quelvora control with a
// confirming button presses that button. Under the keyboard rules the
// control installs when it is created.
#include "analysis/fxdef/fxitem_form.h"
#include "analysis/fxdef/fxnew_form.h"
#include "analysis/run/fx_set_form.h"
#include "analysis/stats/fx_range_form.h"
#include "analysis/transcription/guolu_init_form.h"
#include "analysis/transcription/guolu_period.h"
#include "analysis/transcription/guqi_init_form.h"
#include "analysis/transcription/year_form.h"
#include "analysis/userreg/userreg_form.h"
#include "platform/ui/keyboard_conventions.h"
#include "support/confirm_table.h"

namespace {

using namespace quelvora;
using testsupport::button;
using testsupport::ConfirmRow;
using testsupport::make;

// Each row pairs a dialog's caption with the dialog made for it and a pointer to the member that
// is its confirming button, so one shared check can drive every dialog the same way.
TEST(ConfirmTable, ReturnFromTheFirstFieldPressesTheConfirmingButtonOfEveryDialog) {
  // The conventions are installed first, before any row is built, so every dialog below is checked
  // under the same keyboard rules.
  ui::installKeyboardConventions();
  // The item editor confirms with its CloseButton, not an OK button; the user registration dialog
  // is made with a host and port text.
  const std::vector<ConfirmRow> rows = {
      {"分析用户注册", make<TUSERREGForm>(QStringLiteral("127.0.0.1:2114"), nullptr), button(&TUSERREGForm::OKButton)},
      {"分析表注册", make<TFxNewForm>(1, std::string("BOX1"), nullptr), button(&TFxNewForm::OkButton)},
      {"分析表宾栏项编辑", make<TFXItemForm>(0, nullptr), button(&TFXItemForm::CloseButton)},
      {"数据提取初始设置", make<TFXSetForm>(nullptr, nullptr), button(&TFXSetForm::OKButton)},
      {"设置图形分析范围", make<TFXRangeForm>(nullptr), button(&TFXRangeForm::OKButton)},
      {"选择要过录的年度", make<TYearForm>(nullptr), button(&TYearForm::OKButton)},
      {"固定过录表初始化", make<TGuoLuInitForm>(nullptr), button(&TGuoLuInitForm::OKButton)},
      {"期别过录表初始化", make<TGuQIInitForm>(nullptr), button(&TGuQIInitForm::OKButton)},
      {"期别选择", make<TGuoluQiForm>(nullptr, 'C'), button(&TGuoluQiForm::OKButton)},
  };
  // The rows are checked one after another, in the order listed.
  for (const ConfirmRow& row : rows) testsupport::expectReturnFromTheFirstField(row);
}

}  // namespace
