#pragma once
// The layout editor over a work tree made by the analysis initialisation:
// one analysis table ZH0001 with two column items, the editor opened from
// the registry form's button, and the layout walked by its lines.
#include "analysis/layout_editor/table_form.h"

#include "platform/text/gb2312.h"
#include "support/fx_work_tree.h"
#include "tables/control/cbetab.h"
#include "tables/layout/layout_reader.h"

#include <QTest>

#include <fstream>
#include <iterator>

namespace editortest {

using namespace quelvora;
using namespace fxtest;

using Rows = std::vector<std::vector<std::string>>;

inline std::string gb(const char* utf8) { return text::gbLiteral(utf8); }

inline std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A key as the operator types it: to the widget with the focus.
inline void key(QWidget* window, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* to = QApplication::focusWidget();
  QTest::keyClick(to ? to : window, k, mods);
}

inline std::vector<std::int32_t> chainBelow(const TCBETABModel& m, const hx* line) {
  std::vector<std::int32_t> v;
  if (line) m.walkTopChain(line->firstBelow, [&](std::int32_t s) { v.push_back(s); });
  return v;
}

inline const hx* lineAt(const TCBETABModel& m, int k) {
  const hx* l = m.firstLine;
  for (int i = 0; l && i < k; ++i) l = l->next;
  return l;
}

// The texts of the cells hanging from line k.
inline std::vector<std::string> textsBelow(const TCBETABModel& m, int k) {
  std::vector<std::string> out;
  for (std::int32_t s : chainBelow(m, lineAt(m, k))) out.push_back(m.pool().at(s)->text);
  return out;
}

class LayoutEditor : public WorkTree {
 protected:
  std::string tableDir() const { return box() + "ZH0001/"; }
  std::string formTab() const { return tableDir() + "FORM.TAB"; }

  // One analysis table, ZH0001 甲表, with BL as given and two column items.
  void oneTable(const std::string& bl, const std::string& firstCUnit = "千万") {
    writeRegistry(Rows{{"ZH0001", gb("甲表"), "2", bl, "", "", "", "2", "", "", "", ""}});
    writeItems(firstCUnit);
  }
  void writeItems(const std::string& firstCUnit) {
    testsupport::writeDbf(tableDir() + "COL.DBF",
                          {{"NAME", 'C', 40}, {"LEN", 'N', 2}, {"UNIT", 'C', 8}, {"C_UNIT", 'C', 8}},
                          Rows{{gb("产值"), "10", gb("元"), gb(firstCUnit.c_str())},
                               {gb("人数"), "6", gb("元"), gb("无")}});
  }

  // Opens the editor from the registry form's button, runs act in it and
  // closes it (when act has not) with its close box.
  void withEditor(const std::function<void(TTableForm*)>& act) {
    bool shown = false;
    withRegistry([&](TFXRegForm* f) {
      testsupport::whenModal<TTableForm>([&](TTableForm* form) {
        shown = true;
        EXPECT_EQ(CurCBETAB, form->tab);
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        act(form);
        if (form->isVisible()) form->close();
      });
      f->editStruct->click();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(CurCBETAB, nullptr);
  }

  // FORM.TAB as the result browser reads it.
  void readBack(TCBETABModel& m) {
    ASSERT_TRUE(loadLayoutFile(formTab(), m, {}, false));
  }
};

}  // namespace editortest
