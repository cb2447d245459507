/*
 * Builds the supplementary-item dialog from the current table's text items and writes the item
 * record after the dialog closes. The constructor reads the items into its own list, then puts
 * back the table definition's items and count. It binds one editor per item to consecutive fields
 * of the kernel's item file, starting at firstItemField. runOtherInput shows the dialog only when
 * the item file stands on the current unit's record, then flushes that record.
 */
#include "app/input/other_input_form.h"

#include "data/dialogs/field_edit.h"
#include "data/kernel/cur_knl.h"
#include "data/kernel/input_knl.h"
#include "data/system/messages.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"
#include "tables/definition/disk_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zemb {

namespace {

// The item file stands on the current unit's own record: the editors write
// into the record they find, so any other record would be another unit's.
bool onCurrentUnit() { return curKnl && curKnl->otherOnCurrentUnit(); }

}  // namespace

TOtherInputForm::TOtherInputForm(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("补充项录入"));
  resize(540, 450);
  auto* lay = new QVBoxLayout(this);
  ScrollBox = new QScrollArea(this);
  auto* inner = new QWidget;
  ScrollBox->setWidget(inner);
  lay->addWidget(ScrollBox, 1);
  OKButton = new QPushButton(QStringLiteral("&O.确定"), this);
  lay->addWidget(OKButton, 0, Qt::AlignHCenter);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  Data4* other = curKnl ? curKnl->otherFile : nullptr;
  if (!CurDiskTab || !onCurrentUnit()) return;
  // readTextItems replaces repItems and itemCount, so both are set aside here and restored below.
  std::vector<repItem> kept = std::move(CurDiskTab->repItems);
  const int keptCount = CurDiskTab->itemCount;
  std::vector<repItem> items;
  if (CurDiskTab->readTextItems()) items = CurDiskTab->repItems;
  CurDiskTab->repItems = std::move(kept);
  CurDiskTab->itemCount = keptCount;

  // Each item takes 80 pixels: a caption row, then an editor row with the unit text to its right.
  int y = 40;
  int width = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const int fieldNo = curKnl->firstItemField + static_cast<int>(i);
    Field4* f = d4fieldJ(other, fieldNo);
    // The first item whose field number yields no field ends the list; later items get no editor.
    if (!f) break;
    auto* caption = new QLabel(text::decode(text::trim(items[i].itemCaption)), inner);
    caption->move(40, y);
    y += 40;
    auto* ed = new TFieldEdit(inner, fieldNo, other);
    ed->move(40, y);
    ed->resize(180, ed->sizeHint().height());
    auto* unit = new QLabel(text::decode(text::trim(items[i].itemUnit)), inner);
    unit->move(240, y);
    y += 40;
    captions.push_back(caption);
    editors.push_back(ed);
    units.push_back(unit);
    width = std::max(width, 240 + unit->sizeHint().width() + 20);
  }
  // The inner area is at least 480 wide and exactly as tall as the rows placed.
  inner->resize(std::max(width, 480), y);
}

void TOtherInputForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!editors.empty()) editors.front()->setFocus();
}

bool TOtherInputForm::writeRecord() {
  Data4* other = curKnl ? curKnl->otherFile : nullptr;
  if (!other || d4eof(other) || d4bof(other)) return false;
  if (d4flush(other) < 0) {
    // The engine's error is reset so that it does not stay on the shared settings.
    if (Code4* code = d4code(other)) error4set(code, 0);
    showInfo(QStringLiteral("补充项数据保存失败!"));
    return false;
  }
  return true;
}

bool runOtherInput() {
  if (!onCurrentUnit()) {
    // A unit without its item record has nothing to edit.
    ui::errorBeep();
    // The callback reports true even when nothing could be edited.
    return true;
  }
  TOtherInputForm form;
  form.exec();
  // Hiding the form has written the editor that still had the focus.
  form.writeRecord();
  return true;
}

}  // namespace zemb
