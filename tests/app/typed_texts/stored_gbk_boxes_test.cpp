// Boxes that show a text an installation on a GBK code page wrote (喆 86 B4
// starts below 160, 镕 E9 46 ends in "F"), edited by the operator and left
// every way a box is left. Left unchanged, or changed and put back, the file
// stays byte for byte as it was and nothing is said; a character added
// around the GBK ones is stored with their bytes kept; a character GB2312
// lacks is refused as it is typed, named once, and never stored.
#include "../direct_report/code_lists_fixture.h"
#include "../totals/totals_fixture.h"
#include "supplementary_items.h"

#include "app/direct_report/code_lists.h"
#include "app/direct_report/slist_edit_form.h"
#include "app/input/input_window.h"
#include "app/input/other_input_form.h"
#include "data/dialogs/field_edit.h"
#include "platform/ui/keyboard_conventions.h"
#include "support/dbf_peer_read.h"
#include "support/modal.h"
#include "support/pointer.h"
#include "support/tables/layout_builders.h"
#include "support/typing.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <fstream>
#include <iterator>

namespace {

using namespace totalstest;

const std::string kZheRongAb = "\x86\xB4\xE9\x46" "ab";  // 喆镕ab as GBK wrote it
const QString kShown = QString::fromUtf8("喆镕ab");

enum class Edit { Unchanged, TypedAndRemoved, Added, NotInGb2312 };
enum class Leave { Key, Tab, Click, CloseOrOk };

const char* nameOf(Edit e) {
  switch (e) {
    case Edit::Unchanged: return "left unchanged";
    case Edit::TypedAndRemoved: return "中 typed and removed";
    case Edit::Added: return "c added";
    case Edit::NotInGb2312: return "堃 typed";
  }
  return "";
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a case saw: the box's text after the typing, the messages and beeps
// from the typing on, the file before and after, and whether the window
// went away by the leaving.
struct Seen {
  QString typed;
  QStringList shown;
  int beeps = 0;
  std::string before, after;
  std::string peer;  // the text field as python3-dbf reads it (UTF-8), after a change
  bool closed = false;
};

// The typing, at the end of the box's text; the events a typed key posts
// are handled before the box is left, as the event loop does between keys.
void type(QLineEdit* box, Edit e) {
  box->setFocus();
  box->end(false);
  if (e == Edit::TypedAndRemoved) {
    testsupport::typeText(box, QString::fromUtf8("中"));
    QTest::keyClick(box, Qt::Key_Backspace);
  }
  if (e == Edit::Added) testsupport::typeText(box, QStringLiteral("c"));
  if (e == Edit::NotInGb2312) testsupport::typeText(box, QString::fromUtf8("堃"));
  QApplication::processEvents();
}

void clickOn(QWidget* window, QWidget* target) {
  testsupport::Pointer(*window).click(target->mapTo(window, target->rect().center()));
}

bool activate(QWidget* w) {
  w->activateWindow();
  return QTest::qWaitForWindowActive(w);
}

// 补充项录入 over the data-entry window of the unit whose text item holds
// the GBK bytes. Leaving: Return (the dialog's confirming key), Tab then
// O.确定, a click into the number item then O.确定, the window's close.
Seen supplementaryItem(Edit e, Leave how) {
  Totals t;
  const std::string items = t.file("SDATA1.DBF");
  Seen seen;
  typedtexts::runSupplementaryItems(
      t, kZheRongAb,
      [&](zemb::TInputWindow& w) {
        EXPECT_TRUE(activate(&w));
        w.NextButton->click();
        w.PrevButton->click();
        EXPECT_EQ(w.knl->unitCode, U1);
        seen.before = fileBytes(items);
        t.seam.events.clear();
        t.seam.beeps = 0;
      },
      [&](zemb::TOtherInputForm* f) {
        TFieldEdit* box = f->editors.at(1);
        EXPECT_EQ(box->text(), kShown);
        type(box, e);
        seen.typed = box->text();
        switch (how) {
          case Leave::Key: QTest::keyClick(box, Qt::Key_Return); break;
          case Leave::Tab:
            QTest::keyClick(box, Qt::Key_Tab);
            if (f->isVisible()) clickOn(f, f->OKButton);
            break;
          case Leave::Click:
            clickOn(f, f->editors.at(0));
            if (f->isVisible()) clickOn(f, f->OKButton);
            break;
          case Leave::CloseOrOk: f->close(); break;
        }
        seen.closed = !f->isVisible();
        if (f->isVisible()) {
          // A box that refused keeps the window: it is put back to go.
          box->setText(kShown);
          f->close();
        }
        seen.shown = t.seam.shownTexts();
        seen.beeps = t.seam.beeps;
      });
  seen.after = fileBytes(items);
  if (e == Edit::Added) seen.peer = testsupport::peerRecords(items).at(0).at(2);
  return seen;
}

// 单位属性信息录入 over a unit list whose first unit's short name holds the
// GBK bytes, its names open to typing. Leaving: N.下一单位 by its mnemonic
// (the unit saved on the way, the editor then cancelled), Tab then X.确 定,
// a click into the full name then X.确 定, X.确 定 clicked from the box.
Seen unitName(Edit e, Leave how) {
  Totals t;
  directtest::writeCodeLists();
  const std::string path = makeYearPath("TEMP\\SLIST.DBF");
  testsupport::writeDbf(path,
                        {{"SA01", 'C', 9}, {"SA02", 'C', 30}, {"SA03", 'C', 60}, {"H", 'C', 7}, {"Q", 'C', 6}},
                        Rows{{U1, kZheRongAb, kZheRongAb, "1300000", "110100"},
                             {U2, gb("二厂"), gb("第二工厂"), "1302000", "110200"}});
  Code4 settings;
  Data4* list = d4open(settings, path.c_str());
  EXPECT_NE(list, nullptr);
  if (!list) return {};
  d4top(list);
  CodeLists lists;
  EXPECT_TRUE(lists.open());
  Seen seen;
  seen.before = fileBytes(path);
  t.seam.events.clear();
  t.seam.beeps = 0;
  {
    TSLISTEditForm form(nullptr, list, lists);
    form.prepare(false, false);
    form.show();
    EXPECT_TRUE(activate(&form));
    QLineEdit* box = form.unitSNAME;
    EXPECT_EQ(box->text(), kShown);
    type(box, e);
    seen.typed = box->text();
    switch (how) {
      case Leave::Key:
        QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([list] { return d4recNo(list) == 2; }));
        form.SpeedButton1->click();
        break;
      case Leave::Tab:
        QTest::keyClick(box, Qt::Key_Tab);
        clickOn(&form, form.CloseButton);
        break;
      case Leave::Click:
        clickOn(&form, form.unitMNAME);
        clickOn(&form, form.CloseButton);
        break;
      case Leave::CloseOrOk: clickOn(&form, form.CloseButton); break;
    }
    seen.closed = !form.isVisible();
    if (form.isVisible()) form.SpeedButton1->click();
  }
  seen.shown = t.seam.shownTexts();
  seen.beeps = t.seam.beeps;
  seen.after = fileBytes(path);
  if (e == Edit::Added) seen.peer = testsupport::peerRecords(path).at(0).at(1);
  d4close(list);
  return seen;
}

TEST(StoredGbkBoxes, EditedAndLeftEveryWayKeepTheStoredBytes) {
  ui::installKeyboardConventions();
  const QString refusal = QString::fromUtf8("字符“堃”不能保存，请改用其他字符!");
  const std::pair<const char*, std::function<Seen(Edit, Leave)>> windows[] = {
      {"补充项录入: 填表人", supplementaryItem},
      {"单位属性信息录入: 单位简称", unitName},
  };
  const std::pair<Leave, const char*> leaves[] = {
      {Leave::Key, "a key"}, {Leave::Tab, "Tab"}, {Leave::Click, "a click"}, {Leave::CloseOrOk, "close or OK"}};
  for (const auto& [window, run] : windows)
    for (Edit e : {Edit::Unchanged, Edit::TypedAndRemoved, Edit::Added, Edit::NotInGb2312})
      for (const auto& [how, leaveName] : leaves) {
        SCOPED_TRACE(std::string(window) + ", " + nameOf(e) + ", left by " + leaveName);
        const Seen seen = run(e, how);
        EXPECT_TRUE(seen.closed);
        if (e == Edit::Added) {
          EXPECT_EQ(seen.typed, kShown + "c");
          EXPECT_TRUE(seen.shown.isEmpty()) << seen.shown.join(" | ").toStdString();
          EXPECT_EQ(seen.beeps, 0);
          // The record's text field: the GBK bytes kept, the "c" after them.
          EXPECT_NE(seen.after.find(kZheRongAb + "c    "), std::string::npos);
          EXPECT_EQ(seen.after.size(), seen.before.size());
          EXPECT_EQ(seen.peer, "喆镕abc");
          continue;
        }
        EXPECT_EQ(seen.typed, kShown);
        EXPECT_TRUE(seen.after == seen.before) << "the file changed";
        if (e == Edit::NotInGb2312) {
          EXPECT_EQ(seen.shown, QStringList{refusal});
          EXPECT_EQ(seen.beeps, 1);
        } else {
          EXPECT_TRUE(seen.shown.isEmpty()) << seen.shown.join(" | ").toStdString();
          EXPECT_EQ(seen.beeps, 0);
        }
      }
}

}  // namespace
