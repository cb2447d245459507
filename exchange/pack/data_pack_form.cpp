/*
 * Runs the package window. A launcher builds the form over the caller's table list, and the Init
 * call for its mode writes the offered rows to TEMP\AA.DBF and shows them. A Pack click collects
 * all rows or the marked ones, refreshes the direct-report stores when a StoreRefresh is set,
 * hands a PackJob to writePackage and shows the packed list in TEMP\TL.dbf. The row count of that
 * list decides whether an upload follows. An upload runs asynchronously: setWaiting holds the
 * controls and closeAllowed until AppSrvClient1RequestDone judges the answer in MWBuffer1.
 */
#include "exchange/pack/data_pack_form.h"

#include "data/grid/cb_grid.h"
#include "data/system/file_helpers.h"
#include "data/system/messages.h"
#include "data/system/system_info.h"
#include "data/system/typed_text.h"
#include "platform/os/settings.h"
#include "exchange/pack/list_group.h"
#include "exchange/pack/pack_output.h"
#include "exchange/requests/upload.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/message_seam.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

namespace package {

namespace {

// Indexed by PackMode's value (report 0, base 1, comp 2); init fills %1 with the working year.
const char* const defaultPaths[] = {"A:\\%1REP.pak", "A:\\%1BASE.pak", "A:\\%1COMP.pak"};

void beepAndShow(const char* utf8) {
  ui::errorBeep();
  showInfo(QString::fromUtf8(utf8));
}

// Given to the PackJob as its tableListPath and opened again by ShowViewPackForm to show what was
// packed.
std::string tableListPath() { return makeYearPath("TEMP\\TL.dbf"); }

QWidget* panel(QWidget* parent) {
  auto* p = new QWidget(parent);
  new QVBoxLayout(p);
  p->layout()->setContentsMargins(0, 0, 0, 0);
  return p;
}

}  // namespace

// settings_ is taken before any list is built, because BuildChoiceList opens AA.DBF with it. Tying
// the answer buffer and the done callback to the client here makes a later Send report through
// AppSrvClient1RequestDone.
TDataPackForm::TDataPackForm(TCBGrid* tableGrid, QWidget* owner) : ClosePathDialog(owner), tableGrid_(tableGrid) {
  settings_ = windowSettings();
  buildControls();
  AppSrvClient1 = new TAppSrvClient(this);
  AppSrvClient1->SetPort(QString::fromLatin1(TAppSrvClient::kDefaultPort));
  AppSrvClient1->SetAnswer(&MWBuffer1);
  AppSrvClient1->OnRequestDone = [this](TAppSrvClient& sender, int error) { AppSrvClient1RequestDone(sender, error); };
}

TDataPackForm::~TDataPackForm() {
  // The client's callback and answer buffer are cleared before the members they point at go away.
  AppSrvClient1->OnRequestDone = nullptr;
  AppSrvClient1->SetAnswer(nullptr);
  closeList(choiceGrid, choiceList_);
}

void TDataPackForm::buildControls() {
  setWindowTitle(QStringLiteral("报表数据打包"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  resize(640, 480);

  const ListGroup list = makeListGroup(this, QStringLiteral("报表文件列表(Ins键选择)"), QStringLiteral("全部打包"),
                                      QStringLiteral("所选打包"));
  LMDGroupBox1 = list.group;
  Panel1 = list.panel;
  packAllItem = list.all;
  packChosenItem = list.chosen;

  pathLabel = new QLabel(QStringLiteral("数据包路径及文件名:"), this);
  inputPath = new QLineEdit(this);
  PathButton = new QPushButton(QStringLiteral("&B.选择路径"), this);
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(pathLabel);
  pathRow->addWidget(inputPath, 1);
  pathRow->addWidget(PathButton);

  netGroup = new QGroupBox(QStringLiteral("远程上报"), this);
  IPAddrEdit = new QLineEdit(netGroup);
  MailEdit = new QLineEdit(netGroup);
  IPAddrEdit->setEnabled(false);
  MailEdit->setEnabled(false);
  refuseAsTyped(MailEdit, TypedFor::Request);
  auto* net = new QHBoxLayout(netGroup);
  net->addWidget(new QLabel(QStringLiteral("服务器地址"), netGroup));
  net->addWidget(IPAddrEdit, 1);
  net->addWidget(new QLabel(QStringLiteral("邮箱代码"), netGroup));
  net->addWidget(MailEdit, 1);

  UseNetCheckBox = new QCheckBox(QStringLiteral("用远程网络上报数据包"), this);
  PackButton = new QPushButton(QStringLiteral("&P.打包"), this);
  CloseButton = new QPushButton(QStringLiteral("&X.退出"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(UseNetCheckBox);
  buttons->addStretch();
  buttons->addWidget(PackButton);
  buttons->addWidget(CloseButton);

  auto* form = new QVBoxLayout(this);
  form->addWidget(LMDGroupBox1, 1);
  form->addLayout(pathRow);
  form->addWidget(netGroup);
  form->addLayout(buttons);

  connect(PackButton, &QPushButton::clicked, this, &TDataPackForm::PackButtonClick);
  connect(PathButton, &QPushButton::clicked, this, &TDataPackForm::PathButtonClick);
  connect(UseNetCheckBox, &QCheckBox::clicked, this, &TDataPackForm::UseNetCheckBoxClick);
  connect(CloseButton, &QPushButton::clicked, this, &TDataPackForm::CloseButtonClick);
}

// Without a grid the table list is null, offeredPeriods returns no rows and AA.DBF is written
// empty; only a failed write gives null.
Data4* TDataPackForm::BuildChoiceList() {
  Data4* tables = tableGrid_ ? tableGrid_->dataFile : nullptr;
  const auto rows = offeredPeriods(packMode, tables, getSysPath(), getYear());
  const std::string path = makeYearPath("TEMP\\AA.DBF");
  if (!writeTableList(path, rows)) return nullptr;
  return d4open(*settings_, path.c_str());
}

// Returns 0 when the list cannot be built, so the launcher does not show the window.
int TDataPackForm::init(PackMode mode) {
  packMode = mode;
  choiceList_ = BuildChoiceList();
  if (!choiceList_) {
    ui::errorBeep();
    showInfo(QStringLiteral("不能建立文件%1").arg(QString::fromStdString(makeYearPath("TEMP\\AA.DBF"))));
    return 0;
  }
  choiceGrid = showLockedList(Panel1, choiceList_);
  inputPath->setText(QString::fromUtf8(defaultPaths[static_cast<int>(mode)]).arg(QString::fromStdString(getYear())));
  LoadNetSettings();
  return 1;
}

int TDataPackForm::InitReportPack() { return init(PackMode::report); }
int TDataPackForm::InitBaseDirectPack() { return init(PackMode::baseDirect); }
int TDataPackForm::InitCompDirectPack() { return init(PackMode::compDirect); }

void TDataPackForm::PackButtonClick() {
  // While an upload waits for its answer nothing builds or sends another
  // package: the one on its way is read from the path.
  if (closeAllowed == 0) {
    ui::errorBeep();
    return;
  }
  // A non-zero letter is a drive the path names that is not mapped; its text is shown and nothing
  // is packed.
  if (const char drive = unmappedDrive(inputPath->text().toStdString())) {
    ui::errorBeep();
    showInfo(QString::fromStdString(unmappedDriveText(drive)));
    return;
  }
  if (!dirExist(inputPath->text().toStdString())) {
    beepAndShow("文件名不合法!");
    return;
  }
  // A mailbox name the request cannot carry is refused before anything is
  // built; the window stays open with it.
  if (UseNetCheckBox->isChecked() && !typedRequestText(MailEdit->text())) {
    MailEdit->setFocus();
    return;
  }
  // Updates stay off while packing moves the choice list's record. When an upload is sent, they
  // stay off until AppSrvClient1RequestDone.
  if (choiceGrid) choiceGrid->setUpdatesEnabled(false);
  // Reset so that a failed or empty pack leaves 0 and no upload follows.
  packedRows = 0;
  switch (packMode) {
    case PackMode::report:
      PackReport();
      break;
    case PackMode::baseDirect:
      PackBaseDirect();
      break;
    case PackMode::compDirect:
      PackCompDirect();
      break;
  }
  // The window stays open only while a sent upload waits for its answer. A local package, a pack
  // that produced nothing or an upload that was not sent all close it with accept.
  if (UseNetCheckBox->isChecked() && packedRows != 0 && UploadPackage(static_cast<int>(packMode)) == 1) return;
  resumeGrid();
  accept();
}

void TDataPackForm::PackReport() { pack(PackMode::report); }
void TDataPackForm::PackBaseDirect() { pack(PackMode::baseDirect); }
void TDataPackForm::PackCompDirect() { pack(PackMode::compDirect); }

// Always 1; without a refresh function the store is packed as it is.
int TDataPackForm::BuildBaseDirectTable(const std::string& periodDir, const std::string& yearDir,
                                        const std::string& unitCode) {
  if (refreshBaseStore) refreshBaseStore(periodDir, yearDir, unitCode);
  return 1;
}

int TDataPackForm::BuildCompDirectTable(const std::string& periodDir, const std::string& yearDir,
                                        const std::string& unitCode) {
  if (refreshCompStore) refreshCompStore(periodDir, yearDir, unitCode);
  return 1;
}

void TDataPackForm::pack(PackMode mode) {
  if (!choiceList_ || d4recCount(choiceList_) == 0) {
    ui::errorBeep();
    return;
  }
  const bool all = packAllItem->isChecked();
  const long kept = d4recNo(choiceList_);
  std::vector<TableListRow> rows;
  for (int rc = d4top(choiceList_); rc == 0; rc = d4skip(choiceList_, 1)) {
    // In the chosen mode, only records carrying the deleted mark are taken.
    if (!all && !d4deleted(choiceList_)) continue;
    auto f = [this](int j) { return d4fieldJ(choiceList_, j)->str(); };
    rows.push_back({text::trim(f(1)), f(2), text::trim(f(3)), text::trim(f(4)), text::trim(f(5))});
  }
  if (kept > 0) d4go(choiceList_, kept);
  if (rows.empty()) {
    beepAndShow("请先选择要打包的报表!");
    return;
  }
  if (mode != PackMode::report) {
    // The direct-report stores are brought up to date for the own unit first.
    Code4 s;
    s.errOpen = 0;
    s.errOff = 1;
    Data4* reg = d4open(s, makeBinPath("REG.DBF").c_str());
    // The own unit code comes from the first record of REG.DBF and is empty when the file has no
    // record.
    const std::string own = reg && d4top(reg) == 0 ? text::trim(d4fieldJ(reg, 1)->str()) : std::string();
    d4close(reg);
    // Only a REG.DBF that cannot be opened stops the pack; an empty one passes with an empty unit
    // code.
    if (!reg) {
      beepAndShow("单位注册信息还没有填好,不能打包!");
      return;
    }
    for (const auto& r : rows) {
      // For example, code A01 and period 01 give <yearDir>A01/01/.
      const std::string dir = getYearDir() + r.code + "/" + r.period + "/";
      if (mode == PackMode::baseDirect) BuildBaseDirectTable(dir, getYearDir(), own);
      else BuildCompDirectTable(dir, getYearDir(), own);
    }
  }
  PackJob job;
  job.kind = kindOfMode(mode);
  job.rows = rows;
  job.installDir = getSysPath();
  job.yearDir = getYearDir();
  job.tableListPath = tableListPath();
  job.outputPath = inputPath->text().toStdString();
  // packedRows becomes the row count of the packed list. It stays 0 when writePackage fails or the
  // list cannot be opened.
  if (writePackage(job)) packedRows = ShowViewPackForm();
}

// The unit's code, name, telephone and contact come from REG.DBF fields 1, 2, 7 and 9 of its first
// record, each empty when missing. Returns 1 only when Send started, which keeps the window open
// in PackButtonClick.
int TDataPackForm::UploadPackage(int mode) {
  const std::optional<std::string> mailbox = typedRequestText(MailEdit->text());
  if (!mailbox) return 0;
  Code4 s;
  s.errOpen = 0;
  s.errOff = 1;
  Data4* reg = d4open(s, makeBinPath("REG.DBF").c_str());
  auto field = [reg](int j) {
    return reg && d4recNo(reg) > 0 && j <= d4numFields(reg) ? d4fieldJ(reg, j)->str() : std::string();
  };
  if (reg) d4top(reg);
  exchange::requests::UploadRequest in;
  in.server = IPAddrEdit->text();
  in.mailbox = *mailbox;
  in.unitCode = field(1);
  in.unitName = field(2);
  in.kind = static_cast<exchange::requests::UploadKind>(mode);
  in.telephone = field(7);
  in.contact = field(9);
  const auto native = os::nativePath(inputPath->text().toStdString());
  in.packagePath = native ? *native : std::string();
  in.sentAt = QDateTime::currentDateTime();
  d4close(reg);
  if (!exchange::requests::prepareUpload(*AppSrvClient1, in)) return 0;
  AppSrvClient1->SetServer(IPAddrEdit->text());
  // The controls are held before Send, and a failed Send releases them again and shows the failure
  // text.
  setWaiting(true);
  if (!AppSrvClient1->Send()) {
    setWaiting(false);
    showInfo(QString::fromUtf8(exchange::requests::kUploadFailedText));
    return 0;
  }
  return 1;
}

void TDataPackForm::setWaiting(bool waiting) {
  // closeAllowed 0 makes both canClose and PackButtonClick refuse.
  closeAllowed = waiting ? 0 : 1;
  std::vector<QWidget*> held{PackButton, CloseButton, PathButton, inputPath, UseNetCheckBox, packAllItem, packChosenItem};
  // The server fields are held too, and come back only when they are in use.
  if (waiting || UseNetCheckBox->isChecked()) held.insert(held.end(), {IPAddrEdit, MailEdit});
  if (waiting)
    busy_.disable(held);
  else
    busy_.enable(held);
}

// A transport error or a rejected answer shows its text and leaves the window open, with the grid
// back on its first row. Only an accepted answer saves the server settings and closes the window.
void TDataPackForm::AppSrvClient1RequestDone(TAppSrvClient&, int error) {
  setWaiting(false);
  if (error != 0) {
    showInfo(QString::fromUtf8(exchange::requests::kUploadFailedText));
  } else {
    const auto verdict = exchange::requests::judgeUpload(MWBuffer1);
    if (!verdict.ok()) {
      showInfo(verdict.message());
    } else {
      showInfo(QString::fromUtf8(exchange::requests::kUploadDoneText));
      SaveNetSettings();
      resumeGrid();
      accept();
      return;
    }
  }
  resumeGrid();
  if (choiceGrid) choiceGrid->First();
}

void TDataPackForm::resumeGrid() {
  if (choiceGrid) choiceGrid->setUpdatesEnabled(true);
}

void TDataPackForm::LoadNetSettings() {
  const auto s = os::loadNetSettings(os::NetSection::DataReport);
  IPAddrEdit->setText(s.serverIP);
  MailEdit->setText(s.dataMailBox);
}

void TDataPackForm::SaveNetSettings() {
  os::saveNetSettings(os::NetSection::DataReport, {IPAddrEdit->text(), MailEdit->text()});
}

void TDataPackForm::UseNetCheckBoxClick() {
  const bool on = UseNetCheckBox->isChecked();
  IPAddrEdit->setEnabled(on);
  MailEdit->setEnabled(on);
  // Switching the network on points the path at TEMP\TEMP.PAK of the year; switching it off leaves
  // the path as it is.
  if (on) inputPath->setText(QString::fromStdString(makeYearPath("TEMP\\TEMP.PAK")));
}

void TDataPackForm::PathButtonClick() {
  const QString chosen = QFileDialog::getSaveFileName(this, QString(), inputPath->text(), QStringLiteral("*.PAK"));
  // A name without the .PAK ending (any case) gets it added: "DATA" becomes "DATA.PAK", and
  // "data.pak" stays as it is.
  if (!chosen.isEmpty()) inputPath->setText(chosen.endsWith(QStringLiteral(".PAK"), Qt::CaseInsensitive)
                                                ? chosen
                                                : chosen + QStringLiteral(".PAK"));
}

void TDataPackForm::CloseButtonClick() { close(); }

// Shows the list it is given in a locked grid. ShowViewPackForm opens and closes the list; this
// dialog deletes only its grid.
TViewPackForm::TViewPackForm(Data4* list, QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("打包成功报表浏览"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no border icons
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));
  setFixedSize(560, 360);  // a single border
  Panel1 = panel(this);
  OKButton = new QPushButton(QStringLiteral("&O.关闭"), this);
  auto* form = new QVBoxLayout(this);
  form->addWidget(Panel1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  form->addLayout(buttons);
  grid = showLockedList(Panel1, list);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TViewPackForm::~TViewPackForm() {
  delete grid;
  grid = nullptr;
}

// The count is read before the dialog runs. The list is closed only after the dialog's scope ends,
// so the grid is deleted while the file is still open.
int ShowViewPackForm() {
  Code4 s;
  s.errOpen = 0;
  s.errOff = 1;
  Data4* list = d4open(s, tableListPath().c_str());
  if (!list) return 0;
  const int count = static_cast<int>(d4recCount(list));
  {
    TViewPackForm view(list, QApplication::activeWindow());
    view.exec();
  }
  d4close(list);
  return count;
}

namespace {

// The refresh goes to the comp or base slot by the comp flag, and the report launcher passes an
// empty one. The form lives only in the inner scope, so it is gone before the table list is moved
// back to its saved record.
void runPack(TCBGrid* tableGrid, int (TDataPackForm::*prepare)(), StoreRefresh refresh, bool comp) {
  Data4* tables = tableGrid ? tableGrid->dataFile : nullptr;
  const long kept = tables ? d4recNo(tables) : -1;
  {
    TDataPackForm form(tableGrid, QApplication::activeWindow());
    (comp ? form.refreshCompStore : form.refreshBaseStore) = std::move(refresh);
    if ((form.*prepare)() == 1) form.exec();
  }
  if (tables && kept > 0) d4go(tables, kept);
}

}  // namespace

void ShowReportPackForm(TCBGrid* tableGrid) { runPack(tableGrid, &TDataPackForm::InitReportPack, {}, false); }
void ShowBaseDirectPackForm(TCBGrid* tableGrid, StoreRefresh refresh) {
  runPack(tableGrid, &TDataPackForm::InitBaseDirectPack, std::move(refresh), false);
}
void ShowCompDirectPackForm(TCBGrid* tableGrid, StoreRefresh refresh) {
  runPack(tableGrid, &TDataPackForm::InitCompDirectPack, std::move(refresh), true);
}

}  // namespace package
