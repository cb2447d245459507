// Every box of the analysis-table forms that feeds a field of fixed width
// counts the field's bytes (a Chinese character takes two): a character
// that would go beyond is refused as it is typed or pasted, with the beep,
// and a text of the full width is stored whole, never cut.
#include "analysis/fxdef/fxbl_form.h"
#include "analysis/fxdef/fxitem_form.h"
#include "analysis/fxdef/fxnew_form.h"
#include "platform/text/gb2312.h"
#include "support/byte_limit_probe.h"
#include "support/fx_work_tree.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace {

using namespace quelvora;
using namespace fxtest;
using Rows = std::vector<std::vector<std::string>>;

class FieldWidths : public WorkTree {
 protected:
  void SetUp() override {
    WorkTree::SetUp();
    writeRegistry(Rows{{"ZH0001", text::gbLiteral("甲表"), "2", "", "", "", "", "", "", "", "", ""}});
  }
  // The raw field of the last record of a file (blanks trimmed).
  static std::string lastField(const std::string& path, int field) {
    const auto rows = testsupport::readDbf(path);
    return rows.empty() ? std::string("(no record)") : text::trim(rows.back().values.at(static_cast<std::size_t>(field)));
  }
};

// A computed item's formula of exactly 127 bytes.
QString fullFormula() {
  QString f = QStringLiteral("L1");
  while (f.size() + 5 <= 127) f += QStringLiteral(" + L1");
  return f;
}

TEST_F(FieldWidths, TheItemEditorsBoxesKeepToTheirFieldsBytes) {
  const struct {
    const char* name;
    QLineEdit* TFXItemForm::*box;
    std::size_t width;
    int field;  // of COL.DBF, from 0
    bool computed;
  } cases[] = {
      {"宾栏名称 (NAME C40)", &TFXItemForm::ItemNameEdit, 40, 0, false},
      {"计算项公式 (COMPUTE C127)", &TFXItemForm::ComputeEdit, 127, 8, true},
      {"标准数制 (UNIT C8)", &TFXItemForm::biao_Shuzhi, 8, 19, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString full;
    withRegistry([&](TFXRegForm* reg) {
      testsupport::whenModal<TFXBLForm>([&](TFXBLForm* f) {
        testsupport::whenModal<TFXItemForm>([&](TFXItemForm* e) {
          if (c.computed) e->RadioCellGroup->button(2)->click();
          QLineEdit* edit = e->*c.box;
          full = c.computed ? fullFormula() : testsupport::chineseOfBytes(c.width);
          EXPECT_TRUE(testsupport::probeByteLimit(edit, c.width, seam_, full));
          e->CloseButton->click();
          EXPECT_FALSE(e->isVisible()) << seam_.lastText().toStdString();
          if (e->isVisible()) e->CancelButton->click();
        });
        f->Appendutton->click();
        f->LMDButton5->click();
      });
      reg->binlan->click();
    });
    EXPECT_EQ(lastField(box() + "ZH0001/COL.DBF", c.field), *text::encode(full));
  }
}

TEST_F(FieldWidths, TheTablesNameKeepsToItsFieldsBytes) {
  QString full = testsupport::chineseOfBytes(40);
  withRegistry([&](TFXRegForm* reg) {
    testsupport::whenModal<TFxNewForm>([&](TFxNewForm* d) {
      EXPECT_TRUE(testsupport::probeByteLimit(d->reportName, 40, seam_));
      d->OkButton->click();
      EXPECT_FALSE(d->isVisible()) << seam_.lastText().toStdString();
      if (d->isVisible()) d->CancelButton->click();
    });
    reg->changeReport->click();
  });
  EXPECT_EQ(lastField(box() + "FXREG.DBF", 1), *text::encode(full));
}

}  // namespace
