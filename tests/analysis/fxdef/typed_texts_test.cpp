// Texts of the analysis-table forms that go into the box's files. A text read
// from a file goes back as its bytes unless the operator changed it, even
// one written on a GBK code page (宝镕表: 镕 is no GB2312 character, its
// bytes E9 46); a character GB2312 lacks typed into a form (堃) is refused
// as it is typed, naming it, and the box keeps its text without it.
#include "analysis/fxdef/fxbl_form.h"
#include "analysis/fxdef/fxitem_form.h"
#include "analysis/fxdef/fxnew_form.h"
#include "data/grid/cb_grid.h"
#include "platform/text/gb2312.h"
#include "support/fx_work_tree.h"
#include "support/typing.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

namespace {

using namespace quelvora;
using namespace fxtest;
using Rows = std::vector<std::vector<std::string>>;

const std::string kBaoRongTable = "\xB1\xA6\xE9\x46\xB1\xED";  // 宝镕表 as GBK wrote it
const std::string kZheUnit = "\x86\xB4";                       // 喆, a first byte below 160

class TypedTexts : public WorkTree {
 protected:
  void SetUp() override {
    WorkTree::SetUp();
    writeRegistry(Rows{{"ZH0001", kBaoRongTable, "2", "", "", "", "", "", "", "", "", ""}});
  }
  // Runs act in the item list of ZH0001, then closes it.
  void withItems(const std::function<void(TFXBLForm*)>& act) {
    withRegistry([&](TFXRegForm* reg) {
      testsupport::whenModal<TFXBLForm>([&](TFXBLForm* f) {
        act(f);
        f->LMDButton5->click();
      });
      reg->binlan->click();
    });
  }
  // Opens the editor with the button and runs fill; a form left open is cancelled.
  static void editor(QPushButton* button, const std::function<void(TFXItemForm*)>& fill) {
    testsupport::whenModal<TFXItemForm>([=](TFXItemForm* e) {
      fill(e);
      if (e->isVisible()) e->CancelButton->click();
    });
    button->click();
  }
  // Runs fill in the registration dialog the button opens; a dialog left
  // open is cancelled.
  static void registration(QPushButton* button, const std::function<void(TFxNewForm*)>& fill) {
    testsupport::whenModal<TFxNewForm>([=](TFxNewForm* d) {
      fill(d);
      if (d->isVisible()) d->CancelButton->click();
    });
    button->click();
  }
  std::string items() const { return box() + "ZH0001/COL.DBF"; }
  // The raw field texts of every item (blank-padded as stored).
  Rows rawItems() const {
    Rows out;
    for (const auto& r : testsupport::readDbf(items())) out.push_back(r.values);
    return out;
  }
  Rows rawRegistry() const {
    Rows out;
    for (const auto& r : testsupport::readDbf(box() + "FXREG.DBF")) out.push_back(r.values);
    return out;
  }
};

TEST_F(TypedTexts, TextsReadFromTheFilesGoBackAsTheirBytes) {
  // An item whose name and unit an older installation wrote.
  withItems([&](TFXBLForm* f) { editor(f->Appendutton, [](TFXItemForm* e) { e->CloseButton->click(); }); });
  {
    Code4 settings;
    Data4* col = d4open(settings, items().c_str());
    ASSERT_NE(col, nullptr);
    d4top(col);
    d4field(col, "NAME")->assign(kBaoRongTable + "*" + kZheUnit);
    d4field(col, "UNIT")->assign(kZheUnit);
    code4close(&settings);
  }
  const Rows itemsBefore = rawItems(), registryBefore = rawRegistry();
  // The item confirmed as it was loaded, in the editor's mode 0.
  withItems([&](TFXBLForm* f) {
    editor(f->EditButton, [](TFXItemForm* e) {
      EXPECT_EQ(e->ItemNameEdit->text(), QString::fromUtf8("宝镕表*喆"));
      EXPECT_EQ(e->biao_Shuzhi->text(), QString::fromUtf8("喆"));
      e->CloseButton->click();
      EXPECT_FALSE(e->isVisible());
    });
  });
  // The table's registration confirmed with its name as it was.
  withRegistry([](TFXRegForm* reg) {
    registration(reg->changeReport, [](TFxNewForm* d) {
      EXPECT_EQ(d->reportName->text(), QString::fromUtf8("宝镕表"));
      d->OkButton->click();
      EXPECT_FALSE(d->isVisible());
    });
  });
  EXPECT_EQ(rawItems(), itemsBefore);
  EXPECT_EQ(rawRegistry().at(0).at(1), registryBefore.at(0).at(1));
  EXPECT_TRUE(seam_.shownTexts().isEmpty()) << seam_.lastText().toStdString();
}

// Types one key at a time, what each key posts handled before the next.
void typeKeys(QLineEdit* box, const QString& text) {
  for (QChar c : text) {
    testsupport::typeText(box, QString(c));
    QApplication::processEvents();
  }
}

TEST_F(TypedTexts, ACharacterGb2312LacksIsRefusedAsItIsTyped) {
  const QString refusal = QString::fromUtf8("字符“堃”不能保存，请改用其他字符!");
  auto typedItem = [](const char* what, std::function<QLineEdit*(TFXItemForm*)> box) {
    return [what, box](TFXItemForm* e) {
      if (std::string(what) == "formula") e->RadioCellGroup->button(2)->click();
      QLineEdit* edit = box(e);
      edit->selectAll();
      typeKeys(edit, QString::fromUtf8("L1+堃"));
      EXPECT_EQ(edit->text(), QStringLiteral("L1+"));
    };
  };
  const struct {
    const char* name;
    std::function<void(TFXItemForm*)> fill;
  } itemCases[] = {
      {"分析表宾栏项编辑: 宾栏名称", typedItem("name", [](TFXItemForm* e) { return e->ItemNameEdit; })},
      {"分析表宾栏项编辑: 标准数制", typedItem("unit", [](TFXItemForm* e) { return e->biao_Shuzhi; })},
      {"分析表宾栏项编辑: 计算项公式", typedItem("formula", [](TFXItemForm* e) { return e->ComputeEdit; })},
  };
  withItems([&](TFXBLForm* f) {
    for (const auto& c : itemCases) {
      SCOPED_TRACE(c.name);
      seam_.events.clear();
      seam_.beeps = 0;
      editor(f->Appendutton, [&](TFXItemForm* e) { c.fill(e); });
      EXPECT_EQ(seam_.shownTexts(), QStringList{refusal});
      EXPECT_EQ(seam_.beeps, 1);
      EXPECT_EQ(f->grid->recCount(), 0);
    }
  });
  EXPECT_TRUE(rawItems().empty());

  const Rows registryBefore = rawRegistry();
  for (QPushButton* TFXRegForm::*button : {&TFXRegForm::addReport, &TFXRegForm::changeReport}) {
    SCOPED_TRACE(button == &TFXRegForm::addReport ? "分析表登记: a new table" : "分析表登记: a table renamed");
    seam_.events.clear();
    seam_.beeps = 0;
    withRegistry([&](TFXRegForm* reg) {
      registration(reg->*button, [](TFxNewForm* d) {
        d->serialNo->setValue(7);
        d->reportName->selectAll();
        typeKeys(d->reportName, QString::fromUtf8("堃表"));
        EXPECT_EQ(d->reportName->text(), QString::fromUtf8("表"));
      });
    });
    EXPECT_EQ(seam_.shownTexts(), QStringList{refusal});
    EXPECT_EQ(seam_.beeps, 1);
    EXPECT_EQ(rawRegistry(), registryBefore);
    EXPECT_EQ(tableDirs(), std::vector<std::string>{"ZH0001"});
  }
}

}  // namespace
