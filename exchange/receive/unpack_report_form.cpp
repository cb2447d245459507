/*
 * Runs the standard receive window. Init makes the content list in TEMP and shows it in a grid.
 * ShowPackage expands the package named in the path edit, checks its kind and copies its table
 * list into that content list. Unpack then hands the expanded image, the typed unit code and name,
 * and the chosen entries to receiveStandard. The content list, image_ and trailer are the state
 * these steps share: an unpack needs a showing first, and Reset empties the list and the trailer.
 */
#include "exchange/receive/unpack_report_form.h"

#include "data/dialogs/period_choice.h"
#include "data/grid/cb_grid.h"
#include "data/grid/fit_columns.h"
#include "data/system/file_helpers.h"
#include "data/system/messages.h"
#include "data/system/system_info.h"
#include "data/system/typed_text.h"
#include "exchange/lzhuf/lzh_code_file.h"
#include "exchange/pack/choice_list.h"
#include "exchange/pack/list_group.h"
#include "exchange/pack/pack_output.h"
#include "exchange/package/package_reader.h"
#include "exchange/receive/standard_receive.h"
#include "exchange/receive/unit_code_rule.h"
#include "platform/dbf/dbf.h"
#include "platform/os/name_checks.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/byte_limit.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/leave_step.h"
#include "platform/ui/message_seam.h"
#include "tables/period_files/period_layouts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

namespace receive {

namespace {

// Indexed by kind (0 standard, 1 base direct, 2 comprehensive direct); Init puts the current year
// in place of %1, so year Y with kind 2 proposes A:\YCOMP.pak.
const char* const defaultPaths[] = {"A:\\%1REP.pak", "A:\\%1BASE.pak", "A:\\%1COMP.pak"};

void beepAndShow(const QString& text) {
  ui::errorBeep();
  showInfo(text);
}

std::string tempDir() { return makeYearPath("TEMP"); }
// The content list the window shows.
std::string contentListPath() { return makeYearPath("TEMP\\TL.dbf"); }

}  // namespace

TUnpackReportForm::TUnpackReportForm(QWidget* owner) : QDialog(owner) {
  settings_ = package::windowSettings();
  buildControls();
}

TUnpackReportForm::~TUnpackReportForm() {
  package::closeList(contentGrid, content_);
}

void TUnpackReportForm::buildControls() {
  setWindowTitle(QStringLiteral("数据接收"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  resize(760, 500);

  const package::ListGroup list = package::makeListGroup(this, QStringLiteral("数据包中的报表显示(Insert键选择)"),
                                                        QStringLiteral("全部解包"), QStringLiteral("选择解包"));
  contentGroup = list.group;
  Panel1 = list.panel;
  unpackAllItem = list.all;
  unpackChosenItem = list.chosen;

  unitGroup = new QGroupBox(QStringLiteral("填报单位信息"), this);
  unitCode = new QLineEdit(unitGroup);
  // At most nine characters can be typed; whether a code is accepted is still decided by
  // checkUnitCode.
  unitCode->setMaxLength(9);
  nameInput = new QLineEdit(unitGroup);
  // The name is filed in the unit lists (and the register) as it is typed:
  // it keeps to the lists' name field.
  ui::limitBytes(nameInput, unitListNameWidth);
  PackageL = new QLabel(unitGroup);
  AddrL = new QLabel(unitGroup);
  PhoneL = new QLabel(unitGroup);
  PostL = new QLabel(unitGroup);
  FaxL = new QLabel(unitGroup);
  RelaL = new QLabel(unitGroup);
  auto* unitForm = new QFormLayout(unitGroup);
  unitForm->addRow(QStringLiteral("单位代码:"), unitCode);
  unitForm->addRow(QStringLiteral("单位名称:"), nameInput);
  unitForm->addRow(QStringLiteral("包类型:"), PackageL);
  unitForm->addRow(QStringLiteral("地    址:"), AddrL);
  unitForm->addRow(QStringLiteral("电    话:"), PhoneL);
  unitForm->addRow(QStringLiteral("邮    编:"), PostL);
  unitForm->addRow(QStringLiteral("传    真:"), FaxL);
  unitForm->addRow(QStringLiteral("联 系 人:"), RelaL);

  pathLabel = new QLabel(QStringLiteral("输入数据包路径:"), this);
  inputPath = new QLineEdit(this);
  PathButton = new QPushButton(QStringLiteral("&B.选择路径"), this);
  DispPackageButton = new QPushButton(QStringLiteral("&C.显示包内容"), this);
  UnpackButton = new QPushButton(QStringLiteral("&E.解包"), this);
  CloseButton = new QPushButton(QStringLiteral("&X.退出"), this);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(pathLabel);
  pathRow->addWidget(inputPath, 1);
  pathRow->addWidget(PathButton);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(DispPackageButton);
  buttons->addWidget(UnpackButton);
  buttons->addWidget(CloseButton);

  auto* top = new QHBoxLayout;
  top->addWidget(contentGroup, 3);
  top->addWidget(unitGroup, 2);
  auto* form = new QVBoxLayout(this);
  form->addLayout(top, 1);
  form->addLayout(pathRow);
  form->addLayout(buttons);

  connect(UnpackButton, &QPushButton::clicked, this, &TUnpackReportForm::UnpackButtonClick);
  connect(DispPackageButton, &QPushButton::clicked, this, &TUnpackReportForm::DispPackageButtonClick);
  connect(PathButton, &QPushButton::clicked, this, &TUnpackReportForm::PathButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &TUnpackReportForm::CloseButtonClick);
  // Each check runs every time its field is left, whatever the text did
  // since; the window closes without asking them, as closing stores nothing.
  ui::setLeaveStep(unitCode, [this] { return unitCodeExit(); });
  ui::setLeaveStep(nameInput, [this] { return nameInputExit(); });
  ui::setCloseAlwaysAllowed(this, CloseButton);
}

// Writes an empty table list at TL.dbf and opens it as content_. On failure it returns 0 and the
// show functions below never run the window. Both edits stay disabled until a package is shown.
int TUnpackReportForm::Init(int kind) {
  kindIndex = kind;
  const std::string path = contentListPath();
  if (!package::writeTableList(path, {}) || !(content_ = d4open(*settings_, path.c_str()))) {
    beepAndShow(QStringLiteral("不能建立文件%1").arg(QString::fromStdString(path)));
    return 0;
  }
  contentGrid = package::showLockedList(Panel1, content_);
  // A double click on an empty list does nothing; otherwise the clicked column decides between
  // year and period.
  contentGrid->On_DblClick = [this](TCBGrid*) {
    if (content_ && d4recCount(content_) > 0) ChangeYearOrPeriod();
  };
  inputPath->setText(QString::fromUtf8(defaultPaths[kind < 0 || kind > 2 ? 0 : kind])
                         .arg(QString::fromStdString(getYear())));
  // An empty trailer with version 0 stands for no package shown; Reset restores the same state.
  trailer = packTrailer{};
  trailer.version = 0;
  nameInput->setEnabled(false);
  unitCode->setEnabled(false);
  return 1;
}

// A path on an unmapped drive is refused first. packageSource then names the file to expand, which
// may be the joined work file, and lzhCodeFile decodes it ('D') into fresh. Only fresh is handed
// back.
std::unique_ptr<package::WorkFile> TUnpackReportForm::expandPackage() {
  if (const char drive = unmappedDrive(inputPath->text().toStdString())) {
    beepAndShow(QString::fromStdString(unmappedDriveText(drive)));
    return nullptr;
  }
  auto fresh = package::WorkFile::create(tempDir(), "LZ", ".TMP");
  auto joined = package::WorkFile::create(tempDir(), "PK", ".PAK");
  if (!fresh || !joined) {
    beepAndShow(QStringLiteral("数据包文件不存在!"));
    return nullptr;
  }
  const std::string source = package::packageSource(inputPath->text().toStdString(), joined->path());
  if (source.empty() || !os::fileExists(source)) {
    beepAndShow(QStringLiteral("数据包文件不存在!"));
    return nullptr;
  }
  // A failed decoding returns null without a message from this method.
  if (lzhCodeFile(source, fresh->path(), 'D') != 1) return nullptr;
  return fresh;
}

void TUnpackReportForm::dropShown() {
  image_.reset();
  Reset();
}

// Takes member 0, the package's table list, into a TLL work file. It empties the content list and
// copies each row field by field up to the smaller field count, so extra source fields are dropped
// and extra list fields stay blank.
bool TUnpackReportForm::loadContents(package::PackageReader& reader) {
  auto list = package::WorkFile::create(tempDir(), "TLL", ".DBF");
  Code4 s;
  s.errOpen = 0;
  s.errOff = 1;
  Data4* from = list && reader.extract(0, list->path()) ? d4open(s, list->path().c_str()) : nullptr;
  // The list is emptied only when the member opened. Otherwise rc starts at 1, the loop never runs
  // and ok stays false.
  bool ok = from != nullptr && d4zap(content_, 1, d4recCount(content_)) == 0;
  for (int rc = ok ? d4top(from) : 1; ok && rc == 0; rc = d4skip(from, 1)) {
    ok = d4appendStart(content_, 0) == 0 && d4blank(content_) == 0;
    const int n = std::min(d4numFields(from), d4numFields(content_));
    for (int j = 1; ok && j <= n; ++j) d4fieldJ(content_, j)->assignField(*d4fieldJ(from, j));
    ok = ok && d4append(content_) == 0;
  }
  d4close(from);
  // The list is flushed even after a failed copy, and a failed flush alone also fails the showing.
  ok = d4flush(content_) == 0 && ok;
  contentGrid->Adjust();
  // The table names are far shorter than their field: sized to them, and
  // the list kept wide enough for all its columns however much room the
  // sending unit's details beside it take (the window grows when it must),
  // the columns the operator double-clicks (期别, 年份, 期) stay in view.
  fitColumnsToContent(*contentGrid);
  contentGrid->setMinimumWidth(gridWidthForColumns(*contentGrid));
  contentGrid->First();
  // A disk that fails under TEMP is told as when the window opens.
  if (!ok) beepAndShow(QStringLiteral("不能建立文件%1").arg(QString::fromStdString(contentListPath())));
  return ok;
}

// Only kinds known to standardKindOf are shown. A package of another kind returns before anything
// changes, and image_ is replaced only once the list was filled.
int TUnpackReportForm::ShowPackage() {
  auto fresh = expandPackage();
  if (!fresh) return 0;
  package::PackageReader reader;
  if (!reader.open(fresh->path())) return 0;
  if (!standardKindOf(reader.trailer())) {
    beepAndShow(QStringLiteral("不是数据包,不能接收数据!"));
    return 0;
  }
  if (!loadContents(reader)) {
    dropShown();
    return 0;
  }
  image_ = std::move(fresh);
  trailer = reader.trailer();
  ShowTrailer();
  nameInput->setEnabled(true);
  unitCode->setEnabled(true);
  return 1;
}

void TUnpackReportForm::ShowTrailer() {
  unitCode->setText(text::decode(text::trim(trailer.unitCode)));
  // The name goes into the registers as the package's bytes unless the
  // operator changes it.
  showStored(nameInput, trailer.unitName);
  PackageL->setText(text::decode(trailer.kind));
  AddrL->setText(text::decode(trailer.address));
  PostL->setText(text::decode(trailer.postcode));
  PhoneL->setText(text::decode(trailer.phone));
  FaxL->setText(text::decode(trailer.fax));
  RelaL->setText(text::decode(trailer.contact));
}

// Field 1 is the table code, 3 the period name, 4 the year and 5 the period number, as the methods
// below use them.
std::string TUnpackReportForm::rowField(int j) { return text::trim(d4fieldJ(content_, j)->str()); }

// With 全部解包 checked, every entry is taken. Otherwise the rows carrying the deleted mark are the
// chosen ones: an entry whose table, year and period match an unmarked row is left out, and one
// matching no row at all is taken. Moves the list's current record.
bool TUnpackReportForm::entryChosen(const packEntry& e) {
  if (unpackAllItem->isChecked()) return true;
  for (int rc = d4top(content_); rc == 0; rc = d4skip(content_, 1))
    if (!d4deleted(content_) && rowField(1) == e.tableCode && rowField(4) == e.year && rowField(5) == e.period)
      return false;
  return true;
}

// Before anything is written, each row to be received must name a valid table code, year and
// period whose directory exists under the installation. That is every row, or only the marked rows
// when 选择解包 is checked. One failing row stops the unpack.
void TUnpackReportForm::UnpackButtonClick() {
  unpackDone = 0;
  if (!content_ || d4recCount(content_) == 0) {
    beepAndShow(QStringLiteral("请先显示包内容!"));
    return;
  }
  // The scan moves the list's record, so the operator's row is put back afterwards.
  const long kept = d4recNo(content_);
  bool complete = true;
  for (int rc = d4top(content_); complete && rc == 0; rc = d4skip(content_, 1)) {
    if (unpackChosenItem->isChecked() && !d4deleted(content_)) continue;
    const std::string code = rowField(1), year = rowField(4), period = rowField(5);
    complete = os::isTableCode(code) && os::isYear(year) && os::isPeriod(period) &&
               os::dirExists(os::joinPath(getSysPath(), year + "/" + code + "/" + period));
  }
  if (kept > 0) d4go(content_, kept);
  if (!complete) {
    beepAndShow(QStringLiteral("解包路径不完整，不能解包!"));
    return;
  }
  // Painting is held off while Unpack runs; entryChosen moves the list's current record once per
  // entry.
  contentGrid->setUpdatesEnabled(false);
  Unpack(imagePath());
  contentGrid->setUpdatesEnabled(true);
}

// Checks, in this order, a shown list, the unit code under the standard unpack rule and then the
// name; only after that is the image looked for.
void TUnpackReportForm::Unpack(const std::string& path) {
  if (!content_ || d4recCount(content_) == 0) {
    beepAndShow(QStringLiteral("请先显示包内容!"));
    return;
  }
  const UnitCodeCheck typed = checkUnitCode(unitCode->text(), UnitCodeRule::standardUnpack);
  if (!typed.accepted()) {
    beepAndShow(typed.refusal);
    return;
  }
  // A name typed with a character the registers cannot hold is refused
  // before anything is written.
  const std::optional<std::string> name = boxText(nameInput);
  if (!name) {
    nameInput->setFocus();
    return;
  }
  // A missing image resets the window without a message.
  if (path.empty() || !os::fileExists(path)) {
    Reset();
    return;
  }
  // The chosen predicate calls back into this window's list for each entry the receive meets.
  StandardReceive job;
  job.imagePath = path;
  job.installDir = getSysPath();
  job.workDir = tempDir();
  job.unitCode = typed.code;
  job.unitName = *name;
  job.chosen = [this](const packEntry& e) { return entryChosen(e); };
  const ReceiveOutcome out = receiveStandard(job);
  // Only a full receive resets the window; any other outcome leaves the package shown.
  if (out.result != ReceiveResult::received) return;
  unpackDone = 1;
  beepAndShow(QStringLiteral("解包成功!"));
  Reset();
}

// Leaves image_ alone: imagePath stays set until a new showing replaces the image or dropShown
// runs.
void TUnpackReportForm::Reset() {
  nameInput->setEnabled(false);
  unitCode->setEnabled(false);
  if (content_) d4zap(content_, 1, d4recCount(content_));
  if (contentGrid) contentGrid->Adjust();
  unpackAllItem->setChecked(true);
  trailer = packTrailer{};
  trailer.version = 0;
  ShowTrailer();
}

// setRecNo makes the list's record the grid's current row before the column is read. Column 4
// offers the years of YEAR.DBF as a menu, and column 5 picks a period, always 1 for a table code
// starting with 'A'.
void TUnpackReportForm::ChangeYearOrPeriod() {
  if (!contentGrid) return;
  contentGrid->setRecNo();
  const int column = contentGrid->Col();
  if (column == 4) {
    Code4 s;
    s.errOpen = 0;
    s.errOff = 1;
    Data4* years = d4open(s, makeBinPath("YEAR.DBF").c_str());
    if (!years) return;
    QMenu menu(this);
    for (int rc = d4top(years); rc == 0; rc = d4skip(years, 1)) {
      const std::string y = text::trim(d4fieldJ(years, 1)->str());
      menu.addAction(text::decode(y), [this, y] { YearMenuClick(y); });
    }
    d4close(years);
    // At the right edge of the current cell and the bottom of its row (the
    // grid gives that point on the screen).
    int x = 0, y = 0;
    contentGrid->GetCurCellXY(x, y);
    menu.exec(QPoint(x, y));
  } else if (column == 5) {
    const std::string code = rowField(1);
    if (code.empty()) return;
    PeriodChosen(code[0] == 'A' ? 1 : choosePeriod(code[0]));
  }
}

// The image's entries are rewritten first. The row takes the new year only when changeEntries
// succeeds, so the list and the image stay in step; choosing the row's own year changes nothing.
void TUnpackReportForm::YearMenuClick(const std::string& year) {
  if (year == rowField(4)) return;
  if (!changeEntries(imagePath(), getSysPath(), rowField(1), rowField(4), rowField(5), year, {})) return;
  d4fieldJ(content_, 4)->assign(year);
  d4flush(content_);
  contentGrid->Adjust();
}

// Accepts 1 to packPeriodCount for the code's first letter. The number is written with two digits
// (period 3 gives "03") into field 5, and the period's encoded name, cut to 4, goes into field 3.
// Both are written only after changeEntries moved the entries in the image.
void TUnpackReportForm::PeriodChosen(int period) {
  const std::string code = rowField(1);
  if (period < 1 || code.empty() || period > package::packPeriodCount(code[0])) return;
  char nn[12];
  std::snprintf(nn, sizeof nn, "%02d", period);
  if (!changeEntries(imagePath(), getSysPath(), code, rowField(4), rowField(5), {}, nn)) return;
  d4fieldJ(content_, 3)->assign(text::cut(*text::encode(QString::fromUtf8(package::packPeriodName(code[0], period))), 4));
  d4fieldJ(content_, 5)->assign(nn);
  d4flush(content_);
  contentGrid->Adjust();
}

// The code edit's leave step uses the leavingField rule, and its refusal is shown without the
// error beep the unpack gives.
int TUnpackReportForm::CheckUnitCode() {
  const UnitCodeCheck typed = checkUnitCode(unitCode->text(), UnitCodeRule::leavingField);
  if (!typed.accepted()) {
    showInfo(typed.refusal);
    return 0;
  }
  return 1;
}

int TUnpackReportForm::CheckUnitName() {
  if (nameInput->text().trimmed().isEmpty()) {
    showInfo(QStringLiteral("单位名称不能为空!"));
    return 0;
  }
  return 1;
}

bool TUnpackReportForm::unitCodeExit() { return CheckUnitCode() == 1; }
bool TUnpackReportForm::nameInputExit() { return CheckUnitName() == 1; }

void TUnpackReportForm::DispPackageButtonClick() { ShowPackage(); }

void TUnpackReportForm::PathButtonClick() {
  const QString chosen =
      QFileDialog::getOpenFileName(this, QString(), inputPath->text(), QStringLiteral("*.Pak|*.pak"));
  if (!chosen.isEmpty()) inputPath->setText(chosen);
}

void TUnpackReportForm::CloseButtonClick() { close(); }

// Shown modally, and not at all when Init cannot make the content list.
void ShowUnpackReportForm(TCBGrid*) {
  TUnpackReportForm form(QApplication::activeWindow());
  if (form.Init(0) == 1) form.exec();
}

}  // namespace receive
