// The layout editor of an analysis table, opened from the registry form over
// a work tree made by the analysis initialisation: refusal, generation,
// saving on close and from the button, reloading with the unit captions
// refreshed, and the tools acting on the layout through the mouse, the
// buttons, the menu and their dialogs.
#include "editor_fixture.h"

#include "data/system/process_values.h"
#include "platform/os/file_ops.h"
#include "platform/text/gb2312.h"
#include "platform/ui/face_font_dialog.h"
#include "platform/ui/font_faces.h"
#include "support/pointer.h"
#include "tables/control/cbetab.h"
#include "tables/control/set_cell_border_form.h"
#include "tables/layout/layout_reader.h"
#include "tables/transfer/turn_form.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <cerrno>
#include <fstream>
#include <iterator>

namespace {

using namespace quelvora;
using namespace fxtest;
using namespace editortest;
using testsupport::Pointer;

// A BL of one blank leaves the column items undefined, so the button only beeps once and shows the
// refusal. No FORM.TAB is written and no current table is left set.
TEST_F(LayoutEditor, RefusedUntilTheColumnItemsAreDefined) {
  oneTable(" ");
  withRegistry([&](TFXRegForm* f) { f->editStruct->click(); });
  EXPECT_EQ(seam_.beeps, 1);
  EXPECT_EQ(seam_.shownTexts(), QStringList{QStringLiteral("分析表宾栏未定义好,不能进行结构编辑!")});
  EXPECT_FALSE(fs::exists(formTab()));
  EXPECT_EQ(CurCBETAB, nullptr);
}

// Generated on the first opening, saved on closing; reopened it is loaded,
// with the unit row rewritten from COL.DBF as it is now.
TEST_F(LayoutEditor, GeneratedSavedAndReloadedWithFreshUnits) {
  oneTable("1");
  withEditor([&](TTableForm* form) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("报表表样"));
    TCBETAB& tab = *form->tab;
    EXPECT_EQ(textsBelow(tab, 0), (std::vector<std::string>{"", gb("产值"), gb("人数")}));
    EXPECT_EQ(textsBelow(tab, 1), (std::vector<std::string>{gb("千万元"), gb("元")}));
    ASSERT_FALSE(tab.textBoxes.empty());
    // The operator renames the stub head and overwrites a unit.
    const auto top = chainBelow(tab, tab.firstLine);
    // Writing a pool cell's text directly does the operator's edit; the close inside withEditor is
    // what saves it.
    tab.pool().at(top[0])->text = gb("地区");
    tab.pool().at(chainBelow(tab, tab.firstLine->next)[1])->text = gb("个");
  });
  // The closing wrote the file, and both the renamed stub head and the overwritten unit come back
  // through the result browser's reader.
  ASSERT_TRUE(fs::exists(formTab()));
  TCBETABModel saved;
  readBack(saved);
  EXPECT_EQ(textsBelow(saved, 0)[0], gb("地区"));
  EXPECT_EQ(textsBelow(saved, 1), (std::vector<std::string>{gb("千万元"), gb("个")}));

  writeItems("万");  // the items' units change (the items themselves do not)
  withEditor([&](TTableForm* form) {
    const TCBETAB& tab = *form->tab;
    EXPECT_EQ(textsBelow(tab, 0)[0], gb("地区")) << "loaded, not generated";
    // Loaded, yet the unit row is rebuilt: 万 and 元 give 万元, and the operator's 个 gives way to 元
    // again.
    EXPECT_EQ(textsBelow(tab, 1), (std::vector<std::string>{gb("万元"), gb("元")}));
    // Every rebuilt unit cell is centred both horizontally and vertically.
    for (std::int32_t s : chainBelow(tab, tab.firstLine->next))
      EXPECT_EQ(tab.pool().at(s)->align, alignCentre | alignVCentre);
  });

  // After the items change the column-item form deletes FORM.TAB: generated again.
  fs::remove(formTab());
  // With FORM.TAB gone the editor generates again, so the stub head is empty once more.
  withEditor([&](TTableForm* form) { EXPECT_EQ(textsBelow(*form->tab, 0)[0], ""); });
  // None of the three sessions raised a message or a beep.
  EXPECT_EQ(seam_.events.size(), 0u);
}

// A FORM.TAB the reader refuses is said so, and the editor opens on a layout
// generated afresh, which closing saves in its place.
TEST_F(LayoutEditor, ADamagedLayoutIsGeneratedAfresh) {
  oneTable("1");
  // A file of 500 identical filler bytes, which the reader refuses.
  std::ofstream(formTab(), std::ios::binary) << std::string(500, '\x7f');
  withEditor([&](TTableForm* form) {
    EXPECT_EQ(textsBelow(*form->tab, 1), (std::vector<std::string>{gb("千万元"), gb("元")}));
  });
  // The refusal is shown once, and the layout generated afresh is what closing wrote over the
  // damaged file.
  EXPECT_EQ(seam_.shownTexts(), QStringList{QStringLiteral("文件格式不对")});
  TCBETABModel saved;
  readBack(saved);
  EXPECT_EQ(textsBelow(saved, 0), (std::vector<std::string>{"", gb("产值"), gb("人数")}));
}

// "退出", its Alt+X, Esc and the close box all save.
TEST_F(LayoutEditor, EveryWayOfClosingSaves) {
  oneTable("1");
  // Each way starts with no FORM.TAB and writes its own name into the stub head, so the file read
  // back shows that this way both closed and saved.
  const struct {
    const char* name;
    std::function<void(TTableForm*)> close;
  } ways[] = {
      {"close box", [](TTableForm* f) { f->close(); }},
      {"退出", [](TTableForm* f) { f->N8->trigger(); }},
      {"Alt+X", [](TTableForm* f) { key(f, Qt::Key_X, Qt::AltModifier); }},
      {"Esc", [](TTableForm* f) { key(f, Qt::Key_Escape); }},
  };
  for (const auto& way : ways) {
    fs::remove(formTab());
    bool closed = false;
    withEditor([&](TTableForm* form) {
      form->tab->pool().at(form->tab->firstLine->firstBelow)->text = way.name;
      way.close(form);
      // Taken inside act, because withEditor closes a form that act left open; checking afterwards
      // could not tell the way's closing from that one.
      closed = !form->isVisible();
    });
    EXPECT_TRUE(closed) << way.name;
    TCBETABModel saved;
    readBack(saved);
    EXPECT_EQ(textsBelow(saved, 0)[0], way.name);
  }
}

// A save that fails says why and keeps the earlier FORM.TAB; closing then
// asks whether to close without it or stay.
TEST_F(LayoutEditor, AFailedSaveKeepsTheEarlierFile) {
  oneTable("1");
  withEditor([](TTableForm*) {});
  const std::string earlier = contents(formTab());
  // Clears earlier arming and arms one EIO failure for the next file creation. It is re-armed
  // before each save attempt, since each attempt uses it up.
  auto failNextCreate = [] {
    os::resetFileOps();
    os::armFileFault({os::FaultMode::Fail, 1, EIO});
  };
  withEditor([&](TTableForm* form) {
    form->tab->pool().at(form->tab->firstLine->firstBelow)->text = "changed";
    failNextCreate();
    form->ToolButton3->trigger();
    // The failed save is reported once as a system error, starting with 不能建立文件 and carrying the C
    // library's wording for EIO. The earlier file is left byte for byte.
    ASSERT_EQ(seam_.count(testsupport::SeamEvent::SystemError), 1);
    EXPECT_TRUE(seam_.events.back().text.startsWith(QStringLiteral("不能建立文件")));
    EXPECT_TRUE(seam_.events.back().text.contains(QString::fromLocal8Bit(std::strerror(EIO))));
    EXPECT_EQ(contents(formTab()), earlier);

    failNextCreate();
    // Closing tries to save, fails again and asks one question; answering false keeps the editor
    // open.
    seam_.answers = {false};  // stay
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(seam_.count(testsupport::SeamEvent::Question), 1);
    EXPECT_EQ(contents(formTab()), earlier);

    failNextCreate();
    // Answering true closes the editor without the layout, and the earlier file still stands.
    seam_.answers = {true};  // close without saving
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(contents(formTab()), earlier);
  });
  os::resetFileOps();
  // One beep for each failed save: the button, then the two closings.
  EXPECT_EQ(seam_.beeps, 3);
}

class EditorTools : public LayoutEditor {
 protected:
  void SetUp() override {
    LayoutEditor::SetUp();
    oneTable("1");
  }
  // The middle of a slot's cell in the layout's own coordinates, rounded down by integer division,
  // as Pointer is given points.
  static QPoint centre(const TCBETABModel& m, std::int32_t slot) {
    const bx* c = m.pool().at(slot);
    return {(c->left + c->right) / 2, (c->top + c->bottom) / 2};
  }
};

// Each tool, as the operator uses it, and what it does to the layout.
TEST_F(EditorTools, HandlersActOnTheLayout) {
  struct Counts {
    int cells, lines, boxes;
  };
  // Cells, lines and text boxes, taken before and after each tool; the differences must match the
  // case's three numbers.
  auto counts = [](TCBETAB& t) { return Counts{t.GetAllCellNo(), t.lineCount(), static_cast<int>(t.textBoxes.size())}; };
  const struct {
    const char* name;
    std::function<void(TTableForm*, Pointer&)> act;
    int cells, lines, boxes;  // changes of the counts
    std::function<void(TTableForm*)> check;
  } cases[] = {
      {"插入横线 with a stroke in a data cell",
       [](TTableForm* f, Pointer& p) {
         f->InsertHLine->trigger();
         const QPoint c = centre(*f->tab, chainBelow(*f->tab, lineAt(*f->tab, 3))[2]);
         p.press(c);
         p.move(c + QPoint(2, 0));
         p.release(c + QPoint(2, 0));
       },
       1, 1, 0, nullptr},
      {"插入竖线 with a stroke in a caption",
       [](TTableForm* f, Pointer& p) {
         // A press and release at one point in the first caption splits it vertically: one more
         // cell and no new line.
         f->NInsertVLine->trigger();
         const QPoint c = centre(*f->tab, chainBelow(*f->tab, f->tab->firstLine)[1]);
         p.press(c);
         p.release(c);
       },
       1, 0, 0, nullptr},
      {"删除横线 under a caption (Ctrl+T)",
       [](TTableForm* f, Pointer& p) {
         // With the first caption selected, Ctrl+T removes the line under it. That takes one cell
         // away and leaves a single cell hanging from the unit line.
         p.click(centre(*f->tab, chainBelow(*f->tab, f->tab->firstLine)[1]));
         key(f, Qt::Key_T, Qt::ControlModifier);
       },
       -1, 0, 0,
       [](TTableForm* f) { EXPECT_EQ(chainBelow(*f->tab, f->tab->firstLine->next).size(), 1u); }},
      {"删除竖线 right of a caption",
       [](TTableForm* f, Pointer& p) {
         p.click(centre(*f->tab, chainBelow(*f->tab, f->tab->firstLine)[1]));
         f->DelVLine->trigger();
       },
       -1, 0, 0, nullptr},
      {"融合单元 over a dragged selection of both captions",
       [](TTableForm* f, Pointer& p) {
         const auto top = chainBelow(*f->tab, f->tab->firstLine);
         p.press(centre(*f->tab, top[1]));
         p.move(centre(*f->tab, top[2]));
         p.release(centre(*f->tab, top[2]));
         f->makeOneButton->click();
       },
       -1, 0, 0,
       [](TTableForm* f) {
         const auto top = chainBelow(*f->tab, f->tab->firstLine);
         ASSERT_EQ(top.size(), 2u);
         EXPECT_EQ(f->tab->pool().at(top[1])->text, gb("产值") + "\r\n" + gb("人数"));
       }},
      {"右对齐 of an open cell",
       [](TTableForm* f, Pointer& p) {
         // A click opens the caption, and right alignment sets the alignRight bit without changing
         // any count.
         p.click(centre(*f->tab, chainBelow(*f->tab, f->tab->firstLine)[1]));
         f->Text_Right->trigger();
       },
       0, 0, 0,
       [](TTableForm* f) {
         EXPECT_TRUE(f->tab->pool().at(chainBelow(*f->tab, f->tab->firstLine)[1])->align & alignRight);
       }},
      {"单元框线 answered with 空线 on top",
       [](TTableForm* f, Pointer& p) {
         p.click(centre(*f->tab, chainBelow(*f->tab, f->tab->firstLine)[1]));
         // The modal handler is registered before the button opens the dialog. Its choice, applied
         // to the top edge, leaves the caption's topType at borderNone.
         testsupport::whenModal<TSetCellBorderForm>([](TSetCellBorderForm* d) {
           d->ListBox->setCurrentRow(4);
           d->UpButton->click();
           d->OkButton->click();
         });
         f->SpeedButton4->click();
       },
       0, 0, 0,
       [](TTableForm* f) { EXPECT_EQ(f->tab->pool().at(chainBelow(*f->tab, f->tab->firstLine)[1])->topType, borderNone); }},
      {"字体... answered with 黑体 20",
       [](TTableForm* f, Pointer& p) {
         p.click(centre(*f->tab, chainBelow(*f->tab, f->tab->firstLine)[2]));
         // chooseFont takes the place of the font dialog. It sees the cell's current height of 16
         // and returns 黑体 at 20, which the cell keeps as name and height.
         f->chooseFont = [](QWidget*, const ui::FontSpec& initial) {
           EXPECT_EQ(initial.pixelHeight, 16);
           return std::optional<ui::FontSpec>(ui::FontSpec{gb("黑体"), 20});
         };
         f->FontSet->trigger();
       },
       0, 0, 0,
       [](TTableForm* f) {
         const bx* c = f->tab->pool().at(chainBelow(*f->tab, f->tab->firstLine)[2]);
         EXPECT_EQ(c->fontName, gb("黑体"));
         EXPECT_EQ(c->fontHeight, 20);
       }},
      {"复制 a caption, 粘贴 into the stub head, 剪切 the other caption",
       [](TTableForm* f, Pointer& p) {
         // The stub head takes a copy of the first caption. Shift+Delete then cuts the second
         // caption, emptying it and putting 人数 on the clipboard, and the last click moves the open
         // cell away from it.
         const auto top = chainBelow(*f->tab, f->tab->firstLine);
         p.click(centre(*f->tab, top[1]));
         f->NCopy->trigger();
         p.click(centre(*f->tab, top[0]));
         f->NPaste->trigger();
         p.click(centre(*f->tab, top[2]));
         key(f, Qt::Key_Delete, Qt::ShiftModifier);
         p.click(centre(*f->tab, top[1]));
       },
       0, 0, 0,
       [](TTableForm* f) {
         EXPECT_EQ(textsBelow(*f->tab, 0), (std::vector<std::string>{gb("产值"), gb("产值"), ""}));
         EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("人数"));
       }},
      {"表头加深 then 表头紧缩",
       [](TTableForm* f, Pointer&) {
         // Deepening the head brings the line count to six; packing the rows brings the counts
         // back to where they began.
         f->DeepHead->click();
         EXPECT_EQ(f->tab->lineCount(), 6);
         f->PackRowButton->click();
       },
       0, 0, 0, nullptr},
      {"插入文字框, opened and deleted, and another",
       [](TTableForm* f, Pointer& p) {
         // The first inserted box is clicked open and deleted, so only the second remains: one box
         // more.
         f->NInsertEditBox->trigger();
         const bx& box = *f->tab->textBoxes.back();
         p.click({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
         ASSERT_EQ(f->tab->openBox(), &box);
         f->NDeleteEditBox->trigger();
         f->NInsertEditBox->trigger();
       },
       0, 0, 1, nullptr},
      {"无意义项 and 在上级表样上自动生成 change nothing",
       [](TTableForm* f, Pointer&) {
         // Neither action changes any of the three counts on this generated layout.
         f->NonMeanButton->click();
         f->N2->trigger();
       },
       0, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    Counts before{}, after{};
    std::vector<std::string> heads;
    // Each case gets its own session on a generated layout. After the check, 重建表样 must restore the
    // cell count. The case name then goes into the stub head of the layout saved on closing, and
    // that file is removed before the next case.
    withEditor([&](TTableForm* f) {
      Pointer pointer(*f->tab);
      before = counts(*f->tab);
      c.act(f, pointer);
      f->tab->SetMsg(0);  // the open cell's text goes back
      after = counts(*f->tab);
      if (c.check) c.check(f);
      f->NewToolButton->trigger();  // "重建表样": generated afresh
      EXPECT_EQ(counts(*f->tab).cells, before.cells) << c.name;
      f->tab->pool().at(f->tab->firstLine->firstBelow)->text = c.name;
    });
    EXPECT_EQ(after.cells - before.cells, c.cells) << c.name;
    EXPECT_EQ(after.lines - before.lines, c.lines) << c.name;
    EXPECT_EQ(after.boxes - before.boxes, c.boxes) << c.name;
    fs::remove(formTab());
  }
}

// The font dialog offers the four faces by their names, before the
// installed families; the chosen face is what the cell and the saved file
// keep (face codes 0 宋体, 1 仿宋, 2 黑体, 3 楷体).
TEST_F(EditorTools, TheFontDialogOffersTheFourFacesAndTheFileKeepsTheirCodes) {
  const struct {
    const char* face;
    std::int16_t code;
  } faces[] = {{"宋体", 0}, {"黑体", 2}, {"仿宋", 1}, {"楷体", 3}};
  for (const auto& f : faces) {
    SCOPED_TRACE(f.face);
    withEditor([&](TTableForm* form) {
      TCBETAB& tab = *form->tab;
      const std::int32_t caption = chainBelow(tab, tab.firstLine)[1];
      Pointer(tab).click(centre(tab, caption));
      bool offered = false;
      testsupport::whenModal<ui::FaceFontDialog>([&](ui::FaceFontDialog* d) {
        QStringList first;
        for (int i = 0; i < 4; ++i) first << d->FaceList->item(i)->text();
        EXPECT_EQ(first, (QStringList{"宋体", "黑体", "仿宋", "楷体"}));
        EXPECT_GT(d->FaceList->count(), 5) << "the installed families follow";
        // Before any choice the dialog is on the caption's own face and size.
        EXPECT_EQ(d->FaceList->currentItem()->text(), QStringLiteral("Fixedsys")) << "the cell's own face";
        EXPECT_EQ(d->SizeBox->value(), 16);
        const auto items = d->FaceList->findItems(QString::fromUtf8(f.face), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        d->FaceList->setCurrentItem(items[0]);
        d->SizeBox->setValue(20);
        offered = true;
        d->OKButton->click();
      });
      form->FontSet->trigger();
      EXPECT_TRUE(offered);
      const bx* c = tab.pool().at(caption);
      EXPECT_EQ(c->fontName, gb(f.face));
      EXPECT_EQ(c->fontHeight, 20);
    });
    TCBETABModel saved;
    readBack(saved);
    // Read back as the result browser reads it, the cell carries the face code as well as the name
    // and height.
    const bx* c = saved.pool().at(chainBelow(saved, saved.firstLine)[1]);
    EXPECT_EQ(c->faceCode, f.code);
    EXPECT_EQ(c->fontName, gb(f.face));
    EXPECT_EQ(c->fontHeight, 20);
    fs::remove(formTab());
  }
}

// A cell's stored face is the one the dialog starts from, and an installed
// family stands for the face it draws.
TEST(FaceFontDialog, StartsFromTheStoredFaceAndMapsInstalledFamilies) {
  for (const char* face : {"仿宋", "黑体"}) {
    // A stored face at height 24 with underline set is selected in the list, and chosen() returns
    // the same face, height and underline.
    ui::FaceFontDialog d(ui::FontSpec{gb(face), 24, false, false, true});
    EXPECT_EQ(d.FaceList->currentItem()->text(), QString::fromUtf8(face));
    EXPECT_EQ(d.chosen().face, gb(face));
    EXPECT_EQ(d.chosen().pixelHeight, 24);
    EXPECT_TRUE(d.chosen().underline);
  }
  // An unknown face with a zero height falls back to 宋体 at 16.
  ui::FaceFontDialog d(ui::FontSpec{"NoSuchFace", 0});
  EXPECT_EQ(d.FaceList->currentItem()->text(), QStringLiteral("宋体"));
  EXPECT_EQ(d.SizeBox->value(), 16);
  // Picking the installed family kFamilyKai gives back the face 楷体, while the sample is drawn in
  // that family.
  const auto kai = d.FaceList->findItems(QString::fromUtf8(ui::kFamilyKai), Qt::MatchExactly);
  ASSERT_EQ(kai.size(), 1);
  d.FaceList->setCurrentItem(kai[0]);
  EXPECT_EQ(d.chosen().face, gb("楷体"));
  EXPECT_EQ(d.Sample->font().family(), QString::fromUtf8(ui::kFamilyKai));
}

TEST_F(EditorTools, TextTableExport) {
  const std::string text = dir_.path().toStdString() + "/TABLE.TXT";
  int asked = 0;
  std::optional<std::string> answer;
  // The chooser stub counts its calls and checks that it is asked for a text file. It returns
  // answer, which starts as an empty optional standing for a cancelled choice.
  TTurnForm::setFileChooser([&](QWidget*, TTurnForm::FileKind kind) {
    ++asked;
    EXPECT_EQ(kind, TTurnForm::FileKind::text);
    return answer;
  });
  withEditor([&](TTableForm* f) {
    // Cancelled: the chooser was asked once and no file is written.
    f->N6->trigger();  // cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(fs::exists(text));
    answer = text;
    f->N6->trigger();
  });
  // Reset so later tests get the default chooser. The export holds the first caption's GB2312 text
  // and shows one completion message.
  TTurnForm::setFileChooser(nullptr);
  ASSERT_TRUE(fs::exists(text));
  EXPECT_NE(contents(text).find(gb("产值")), std::string::npos);
  EXPECT_EQ(seam_.shownTexts(), QStringList{QStringLiteral("文本转换完毕")});
}

}  // namespace
