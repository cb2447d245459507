// Layouts as the editing operations leave them: the editor's print preview
// holds exactly the cells, texts and boxes of the layout, and a layout saved,
// closed and reopened is the one saved, unit captions included. One table of
// operations (tests/support/layout_edits.h) serves both.
#include "editor_fixture.h"

#include "data/system/process_values.h"
#include "support/layout_edits.h"
#include "support/modal.h"
#include "tables/definition/disk_tab.h"
#include "tables/layout/layout_data_area.h"
#include "tables/print/page_setup.h"
#include "tables/print/print_tab_form.h"

#include <QDir>
#include <QToolButton>

#include <algorithm>
#include <set>
#include <tuple>

namespace {

using namespace editortest;
using testsupport::applyEdit;
using testsupport::layoutEdits;

struct Segment {
  std::int32_t x1, y1, x2, y2;
  auto operator<=>(const Segment&) const = default;
};
struct Text {
  LayoutRect rect;
  std::string text;
  bool operator<(const Text& o) const {
    return std::tie(rect.left, rect.top, rect.right, rect.bottom, text) <
           std::tie(o.rect.left, o.rect.top, o.rect.right, o.rect.bottom, o.text);
  }
  bool operator==(const Text&) const = default;
};

std::vector<bx> cellsOf(const TCBETABModel& m) {
  std::vector<bx> out;
  for (const hx* l = m.firstLine; l; l = l->next) m.walkTopChain(l->firstBelow, [&](std::int32_t s) { out.push_back(*m.pool().at(s)); });
  return out;
}

bool drawn(std::uint8_t type) { return type <= borderThinThick; }

// Compares a page printed at scale 1 from the layout's top-left corner with
// the layout: every cell's top and left edges and every cell's and box's
// text are on it, in the cell's place, and nothing else: no text that is not
// the layout's, no line that is not a cell's edge.
void expectPageHoldsTheLayout(TCBETAB& t, const RecordedPage& page) {
  unsigned uL = 0, uT = 0, uR = 0, uB = 0;
  t.getStart(uL, uT, uR, uB);
  const auto L = static_cast<std::int32_t>(uL), T = static_cast<std::int32_t>(uT);
  std::set<Segment> edges, wanted;
  std::multiset<Text> texts;
  auto textOf = [&](const bx& b) {
    if (!b.text.empty() && b.right - b.left >= 10 && b.bottom - b.top >= 8)
      texts.insert({{b.left - L + 3, b.top - T + 3, b.right - L - 2, b.bottom - T - 2}, b.text});
  };
  for (const bx& c : cellsOf(t)) {
    const std::int32_t l = c.left - L, r = c.right - L, tp = c.top - T, b = c.bottom - T;
    edges.insert({{l, tp, r, tp}, {l, b, r, b}, {l, tp, l, b}, {r, tp, r, b}});
    if (drawn(c.topType)) wanted.insert({l, tp, r, tp});
    if (drawn(c.leftType)) wanted.insert({l, tp, l, b});
    textOf(c);
  }
  for (const auto* boxes : {&t.textBoxes, &t.itemBoxes})
    for (const auto& b : *boxes) textOf(*b);

  std::set<Segment> lines;
  std::multiset<Text> printed;
  for (const PageOp& op : page.ops) {
    if (op.kind == PageOp::Line) {
      lines.insert({op.x1, op.y1, op.x2, op.y2});
      EXPECT_TRUE(edges.contains({op.x1, op.y1, op.x2, op.y2}))
          << "a line no cell has: " << op.x1 << "," << op.y1 << " - " << op.x2 << "," << op.y2;
    } else {
      printed.insert({op.rect, op.text});
    }
  }
  for (const Segment& s : wanted)
    EXPECT_TRUE(lines.contains(s)) << "missing edge " << s.x1 << "," << s.y1 << " - " << s.x2 << "," << s.y2;
  EXPECT_EQ(printed, texts);
}

// A cell as the layout file keeps it.
struct SavedCell {
  std::int32_t top, left, bottom, right;
  std::string text, fontName;
  std::int32_t align, fontHeight;
  std::uint8_t topType, bottomType, leftType, rightType;
  auto operator<=>(const SavedCell&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SavedCell& c) {
  return os << "(" << c.left << "," << c.top << "," << c.right << "," << c.bottom << " \""
            << text::decode(c.text).toStdString() << "\" align " << c.align << ")";
}

std::vector<SavedCell> savedCells(const TCBETABModel& m) {
  std::vector<SavedCell> out;
  for (const bx& c : cellsOf(m))
    out.push_back({c.top, c.left, c.bottom, c.right, c.text, c.fontName, c.align, c.fontHeight, c.topType, c.bottomType,
                   c.leftType, c.rightType});
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::pair<LayoutRect, std::string>> boxesOf(const TCBETABModel& m) {
  std::vector<std::pair<LayoutRect, std::string>> out;
  for (const auto& b : m.textBoxes) out.emplace_back(b->rect(), b->text);
  return out;
}

class EditedLayouts : public LayoutEditor {
 protected:
  void SetUp() override {
    LayoutEditor::SetUp();
    oneTable("1");
  }
  void TearDown() override {
    resetPageSetup();
    LayoutEditor::TearDown();
  }
};

// Printed at scale 1 on paper that takes the whole layout: one page, which
// holds the layout exactly, for the generated layout and after each edit.
TEST_F(EditedLayouts, ThePrintedPageHoldsEveryCellTextAndBox) {
  std::vector<testsupport::LayoutEdit> cases = {{"generated", [](TCBETAB&, testsupport::Pointer&) {}}};
  cases.insert(cases.end(), layoutEdits().begin(), layoutEdits().end());
  for (const auto& edit : cases) {
    SCOPED_TRACE(edit.name);
    fs::remove(formTab());
    withEditor([&](TTableForm* form) {
      TCBETAB& t = *form->tab;
      const auto generated = std::make_pair(savedCells(t), boxesOf(t));
      applyEdit(edit, t);
      if (edit.name != std::string("generated")) {
        EXPECT_NE(std::make_pair(savedCells(t), boxesOf(t)), generated) << "the edit changed nothing";
      }
      pageSetup.centring = 0;
      TPrintTabPages pages(&t, CurDiskTab);
      pages.setPageGeometry(1000, 1000, 0, 0, 0, 0, 96, 96, 100);
      ASSERT_TRUE(pages.makePages());
      ASSERT_EQ(pages.Prn.pageCount(), 1);
      expectPageHoldsTheLayout(t, pages.Prn.page(1));
      EXPECT_EQ(seam_.events.size(), 0u);
    });
  }
}

// Paper that takes the stub and one column: a page per column, each with
// the stub, the label row's 甲 and 序号, and its own column's head, for the
// issue's two printed cases.
TEST_F(EditedLayouts, NarrowPaperGivesEachColumnItsPageWithTheStub) {
  for (int e : {0, 1}) {
    SCOPED_TRACE(layoutEdits()[static_cast<std::size_t>(e)].name);
    fs::remove(formTab());
    withEditor([&](TTableForm* form) {
      TCBETAB& t = *form->tab;
      applyEdit(layoutEdits()[static_cast<std::size_t>(e)], t);
      const LayoutDataArea area = locateDataArea(t);
      ASSERT_EQ(area.columns.size(), 2u);
      const int widest = std::max(area.columns[0].to - area.columns[0].from, area.columns[1].to - area.columns[1].from);
      const double widthMm = (area.left - area.tableLeft + widest + 0.5) * 25.4 / 96;
      TPrintTabPages pages(&t, CurDiskTab);
      pages.setPageGeometry(widthMm, 1000, 0, 0, 0, 0, 96, 96, 100);
      ASSERT_TRUE(pages.makePages());
      ASSERT_EQ(pages.Prn.pageCount(), 2);
      const char* heads[2][2] = {{"产值", "千万元"}, {"人数", "元"}};
      for (int n = 1; n <= 2; ++n) {
        std::vector<std::string> texts;
        for (const PageOp& op : pages.Prn.page(n).ops)
          if (op.kind == PageOp::Text) texts.push_back(op.text);
        auto has = [&](const char* utf8) { return std::count(texts.begin(), texts.end(), gb(utf8)) == 1; };
        EXPECT_TRUE(has("甲") && has("序号")) << "page " << n;
        EXPECT_TRUE(has(heads[n - 1][0]) && has(heads[n - 1][1])) << "page " << n;
        EXPECT_FALSE(has(heads[2 - n][0])) << "page " << n;
      }
    });
  }
}

// The editor's 打印 button: the preview paginates the edited layout (the
// issue's second case: the data row's stub cell split and the stub head split
// at the unit row) into pages that hold it. With ZEMB_LAYOUT_PICTURES set the
// preview is saved there as a PNG file, to be looked at.
TEST_F(EditedLayouts, ThePreviewOfTheEditorShowsTheEditedLayout) {
  withEditor([&](TTableForm* form) {
    TCBETAB& t = *form->tab;
    applyEdit(layoutEdits()[1], t);
    bool shown = false;
    testsupport::whenModal<TPrintTabForm>([&](TPrintTabForm* preview) {
      shown = true;
      EXPECT_EQ(preview->Prn.pageCount(), 1);
      const QString pictures = qEnvironmentVariable("ZEMB_LAYOUT_PICTURES");
      if (!pictures.isEmpty()) preview->grab().save(QDir(pictures).filePath(QStringLiteral("editor.preview.png")));
      pageSetup.centring = 0;
      preview->setPageGeometry(1000, 1000, 0, 0, 0, 0, 96, 96, 100);
      ASSERT_TRUE(preview->makePages());
      expectPageHoldsTheLayout(t, preview->Prn.page(1));
      preview->CLoseButton->click();
    });
    form->ToolButton5->trigger();
    EXPECT_TRUE(shown);
  });
}

// Saved on closing and opened again, the layout is the one saved: the unit
// captions stay in their columns whatever the edit did to the head and stub.
TEST_F(EditedLayouts, ReopenedAsSavedAfterEachEdit) {
  for (const auto& edit : layoutEdits()) {
    SCOPED_TRACE(edit.name);
    fs::remove(formTab());
    std::vector<SavedCell> saved;
    std::vector<std::pair<LayoutRect, std::string>> boxes;
    withEditor([&](TTableForm* form) {
      applyEdit(edit, *form->tab);
      saved = savedCells(*form->tab);
      boxes = boxesOf(*form->tab);
    });
    withEditor([&](TTableForm* form) {
      EXPECT_EQ(savedCells(*form->tab), saved);
      EXPECT_EQ(boxesOf(*form->tab), boxes);
    });
  }
}

}  // namespace
