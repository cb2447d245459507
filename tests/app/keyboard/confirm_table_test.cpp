// Return from the first field of every ZEMB dialog with a confirming button
// presses that button; in a window without one it presses nothing. Under the
// program's keyboard rules, as the program installs them at start-up.
#include "app/between_check/bt_check_form.h"
#include "app/direct_report/code_find_form.h"
#include "app/direct_report/code_lists.h"
#include "app/direct_report/slist_edit_form.h"
#include "app/input/input_settings.h"
#include "app/input/input_window.h"
#include "app/remote/edit_mail_form.h"
#include "app/remote/remote_pack_form.h"
#include "app/totals/condi_form.h"
#include "app/units/other_report_form.h"
#include "app/year/year_report_form.h"
#include "data/dialogs/filter_form.h"
#include "data/dialogs/locate_form.h"
#include "data/dialogs/non_mean_form.h"
#include "data/dialogs/period_choice.h"
#include "data/grid/print_grid_form.h"
#include "data/system/file_names.h"
#include "platform/dbf/dbf.h"
#include "platform/ui/face_font_dialog.h"
#include "platform/ui/keyboard_conventions.h"
#include "support/confirm_table.h"
#include "tables/control/set_cell_border_form.h"
#include "tables/print/paper_dialog.h"
#include "tables/print/print_setup_form.h"
#include "tables/print/set_page_form.h"
#include "demo_scene.h"

namespace {

using testsupport::button;
using testsupport::ConfirmRow;
using testsupport::make;
using keyboardtest::Demo;

// Each row names a dialog, a factory that builds it ready to show, and the button that Return from
// its first field must press; an empty button means no button may be pressed.
TEST(ConfirmTable, ReturnFromTheFirstFieldPressesTheConfirmingButtonOfEveryDialog) {
  // The rules go in before any form is made, as at program start-up, so every dialog below is
  // built under them.
  ui::installKeyboardConventions();
  // The demo lives to the end of the test, past every row: it gives the year directory
  // makeYearPath resolves and the open table list that 填报单位来自他表 reads.
  Demo d("C10101");
  // Static, so the capture-free factory of 打印设置 can reach it and it outlives every TPrintSetupForm
  // made from it.
  static PagePrinterValues pagePrinter;
  Code4 own;
  // The code table is opened on a Code4 of this test's own and stays open until every row has run,
  // since the 检索项代码查询 form reads it.
  Data4* icode = d4open(own, makeYearPath(fileNameTable[fnIcode]).c_str());
  ASSERT_TRUE(icode);
  // Captured by reference in the 单位属性信息录入 factory, so it must outlive the rows, which it does.
  CodeLists lists;
  // makeYearPath("") is the year directory itself; the two condition forms get their table paths
  // built on it.
  const std::string year = makeYearPath("");
  const std::vector<ConfirmRow> rows = {
      {"期别选择",
       [] {
         // Built as its own type so that prepare can run on it; release then hands ownership to
         // the QDialog pointer the row expects.
         auto f = std::make_unique<TQiForm>(nullptr, 'C');
         f->prepare();
         return std::unique_ptr<QDialog>(f.release());
       },
       button(&TQiForm::LMDButton1)},
      {"定义无意义项", make<TNonMeanForm>(nullptr), button(&TNonMeanForm::OkButton)},
      {"设置筛选条件", make<TFilterForm>(nullptr), button(&TFilterForm::SetButton)},
      {"定位", make<TLocateForm>(nullptr, std::string(), 0), button(&TLocateForm::OKButton)},
      {"数据打印", make<TPrintGridForm>(nullptr), button(&TPrintGridForm::OKButton)},
      {"设置表格单元边框线形", make<TSetCellBorderForm>(nullptr), button(&TSetCellBorderForm::OkButton)},
      {"打印设置",
       [] { return std::unique_ptr<QDialog>(new TPrintSetupForm(pagePrinter, nullptr, PrinterPapers{})); },
       button(&TPrintSetupForm::OKButton)},
      {"打印范围", make<TSetPageForm>(3, true, 2, nullptr), button(&TSetPageForm::OKButton)},
      {"自定义纸张", make<TPaperDlg>(21.0, 29.7, nullptr), button(&TPaperDlg::OKBtn)},
      {"字体", make<ui::FaceFontDialog>(ui::FontSpec{"宋体", 16}, nullptr), button(&ui::FaceFontDialog::OKButton)},
      {"检索项代码查询",
       [icode] {
         auto f = std::make_unique<TCodeFindForm>(icode, 0);
         // EXPECT rather than ASSERT: a fatal assertion cannot be used in a lambda that returns a
         // value.
         EXPECT_TRUE(f->prepare());
         return std::unique_ptr<QDialog>(f.release());
       },
       button(&TCodeFindForm::OKButton)},
      {"单位属性信息录入",
       [&lists] { return std::unique_ptr<QDialog>(new TSLISTEditForm(nullptr, nullptr, lists)); },
       button(&TSLISTEditForm::CloseButton)},
      {"选择校核期别", make<zemb::TBTCheckForm>(nullptr), button(&zemb::TBTCheckForm::OKButton)},
      {"填报单位来自他表",
       [&d] {
         auto f = std::make_unique<zemb::TOtherReportForm>(zemb::UnitKind::Base, nullptr, d.tableList);
         // prepareBase must give 1 before the form can be shown; EXPECT rather than ASSERT for the
         // same reason as above.
         EXPECT_EQ(f->prepareBase(), 1);
         return std::unique_ptr<QDialog>(f.release());
       },
       button(&zemb::TOtherReportForm::OKButton)},
      {"伪年报设置", make<zemb::TYearReportSetForm>(nullptr), button(&zemb::TYearReportSetForm::OKButton)},
      {"报表录入的基本设置", make<zemb::TInputSetForm>(nullptr), button(&zemb::TInputSetForm::OKButton)},
      {"表内校核", make<zemb::TEQUSetForm>(nullptr), button(&zemb::TEQUSetForm::StartButton)},
      {"基层汇总过滤条件定义",
       [year] {
         return std::unique_ptr<QDialog>(new zemb::TCondiForm({year + "C10101/01/SDATA.DBF", 3, 3, ""}));
       },
       button(&zemb::TCondiForm::LMDButton1)},
      {"综合单位汇总过滤条件定义",
       [year] {
         return std::unique_ptr<QDialog>(new zemb::TCompCondiForm({year + "C10101/01/MDATA.DBF", 3, 3, ""}));
       },
       button(&zemb::TCompCondiForm::LMDButton1)},
      {"数据包邮箱申请", make<zemb::TEditMailForm>(nullptr), button(&zemb::TEditMailForm::OKButton)},
      // No confirming button: Return from a field presses nothing.
      {"远程数据包处理", make<zemb::TRemotePackForm>(nullptr), {}},
  };
  // Each row is built and checked in turn, in the order listed.
  for (const ConfirmRow& row : rows) testsupport::expectReturnFromTheFirstField(row);
  // Closing own also closes the code table, and it is done only after every row that reads it has
  // run.
  code4close(&own);
}

}  // namespace
