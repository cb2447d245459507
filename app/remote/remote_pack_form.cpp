/*
 * Drives the remote data-package window. The operator logs on to the application server with an
 * address, mailbox and password. The packages in that mailbox are then listed in the year's
 * UPLOAD.DBF and can be fetched and unpacked or deleted, and a new mailbox can be applied for.
 * Each operation prepares a request on AppSrvClient1, stores its kind in pendingRequest and sends
 * it; AppSrvClient1RequestDone reads the answer from MWBuffer1 and dispatches on that kind.
 * pendingRecord_ carries the chosen list row from the click through to the answer.
 */
#include "app/remote/remote_pack_form.h"

#include "app/remote/edit_mail_form.h"
#include "app/zemb_form.h"
#include "data/grid/cb_grid.h"
#include "data/system/messages.h"
#include "data/system/typed_text.h"
#include "data/system/system_info.h"
#include "platform/os/settings.h"
#include "exchange/pack/list_group.h"
#include "exchange/receive/receive_windows.h"
#include "exchange/requests/mailbox_append.h"
#include "exchange/requests/upload.h"
#include "platform/dbf/dbf.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

namespace zemb {

namespace req = exchange::requests;

namespace {

// UPLOAD.DBF's fields, named in GB2312: 单位代码, 单位名称, 文件类型, 报送日期,
// 联系人, 电话, 已解包 ("1" once the package was received here).
const FIELD4INFO kUploadFields[] = {{"\xB5\xA5\xCE\xBB\xB4\xFA\xC2\xEB", 'C', 9, 0},
                                   {"\xB5\xA5\xCE\xBB\xC3\xFB\xB3\xC6", 'C', 40, 0},
                                   {"\xCE\xC4\xBC\xFE\xC0\xE0\xD0\xCD", 'C', 30, 0},
                                   {"\xB1\xA8\xCB\xCD\xC8\xD5\xC6\xDA", 'C', 24, 0},
                                   {"\xC1\xAA\xCF\xB5\xC8\xCB", 'C', 10, 0},
                                   {"\xB5\xE7\xBB\xB0", 'C', 15, 0},
                                   {"\xD2\xD1\xBD\xE2\xB0\xFC", 'C', 1, 0},
                                   {nullptr, 0, 0, 0}};

// Reads field j (counted from 1) of the current record as a string.
std::string fieldOf(Data4* d, int j) { return f4str(d4fieldJ(d, j)); }

}  // namespace

TRemotePackForm::TRemotePackForm(QWidget* owner) : ClosePathDialog(owner) {
  settings_ = package::windowSettings();
  buildControls();
  // The client writes its answers into MWBuffer1, and its two callbacks lead back to this window's
  // handlers.
  AppSrvClient1 = new exchange::TAppSrvClient(this);
  AppSrvClient1->SetAnswer(&MWBuffer1);
  AppSrvClient1->OnRequestDone = [this](exchange::TAppSrvClient& c, int e) { AppSrvClient1RequestDone(c, e); };
  AppSrvClient1->OnSessionClosed = [this](exchange::TAppSrvClient& c, int e) { AppSrvClient1SessionClosed(c, e); };
}

TRemotePackForm::~TRemotePackForm() {
  // An answer still awaited is dropped with the window.
  AppSrvClient1->OnRequestDone = nullptr;
  AppSrvClient1->OnSessionClosed = nullptr;
  AppSrvClient1->SetAnswer(nullptr);
  package::closeList(grid, upload_);
}

void TRemotePackForm::buildControls() {
  setWindowTitle(QStringLiteral("远程数据包处理"));
  resize(1000, 560);
  auto* listGroup = new QGroupBox(QStringLiteral("已接收到的远程数据包"), this);
  Panel1 = new QWidget(listGroup);
  new QVBoxLayout(Panel1);
  Panel1->layout()->setContentsMargins(0, 0, 0, 0);
  (new QVBoxLayout(listGroup))->addWidget(Panel1);

  UnPackButton = new QPushButton(QStringLiteral("&U.解包"), this);
  DelButton = new QPushButton(QStringLiteral("&D.删除"), this);
  FlushButton = new QPushButton(QStringLiteral("&F.刷新"), this);
  CloseButton = new QPushButton(QStringLiteral("&X.关闭"), this);
  LinkButton = new QPushButton(QStringLiteral("&L.进入"), this);
  Button1 = new QPushButton(QStringLiteral("&S.申请邮箱"), this);
  // The list's buttons start disabled and are enabled only once a successful log-on answer has
  // filled the list.
  setListButtons(false);
  for (QPushButton* b : {UnPackButton, DelButton, FlushButton, CloseButton, LinkButton, Button1})
    b->setAutoDefault(false);

  auto* logon = new QGroupBox(QStringLiteral("登录信息"), this);
  IPAddrEdit = new QLineEdit(logon);
  MailEdit = new QLineEdit(logon);
  MailEdit->setMaxLength(6);
  PassEdit = new QLineEdit(logon);
  PassEdit->setEchoMode(QLineEdit::Password);
  // What goes to the server refuses a character the request cannot carry
  // as it is typed.
  refuseAsTyped(MailEdit, TypedFor::Request);
  refuseAsTyped(PassEdit, TypedFor::Password);
  auto* l = new QHBoxLayout(logon);
  l->addWidget(new QLabel(QStringLiteral("服务器地址"), logon));
  l->addWidget(IPAddrEdit, 2);
  l->addWidget(new QLabel(QStringLiteral("邮箱名称"), logon));
  l->addWidget(MailEdit, 1);
  l->addWidget(new QLabel(QStringLiteral("密码"), logon));
  l->addWidget(PassEdit, 1);
  l->addWidget(LinkButton);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(UnPackButton);
  buttons->addWidget(DelButton);
  buttons->addWidget(FlushButton);
  buttons->addWidget(Button1);
  buttons->addStretch();
  buttons->addWidget(CloseButton);

  auto* form = new QVBoxLayout(this);
  form->addWidget(listGroup, 1);
  form->addWidget(logon);
  form->addLayout(buttons);

  connect(LinkButton, &QPushButton::clicked, this, &TRemotePackForm::LinkButtonClick);
  connect(FlushButton, &QPushButton::clicked, this, &TRemotePackForm::FlushButtonClick);
  connect(UnPackButton, &QPushButton::clicked, this, &TRemotePackForm::UnPackButtonClick);
  connect(DelButton, &QPushButton::clicked, this, &TRemotePackForm::DelButtonClick);
  connect(Button1, &QPushButton::clicked, this, &TRemotePackForm::Button1Click);
  connect(CloseButton, &QPushButton::clicked, this, &TRemotePackForm::CloseButtonClick);
}

std::vector<QWidget*> TRemotePackForm::listButtons() const { return {UnPackButton, DelButton, FlushButton}; }

void TRemotePackForm::setListButtons(bool on) {
  for (QWidget* b : listButtons()) b->setEnabled(on);
}

int TRemotePackForm::Init() {
  if (!openWorkingYear()) return 0;
  const std::string path = makeYearPath("UPLOAD\\UPLOAD.DBF");
  if (os::fileExists(path)) {
    // The list is rebuilt from the server after each log-on.
    upload_ = d4open(*settings_, path.c_str());
    // An existing list is emptied with d4zap. If that fails, the file is closed and Init returns 0
    // instead of showing the old rows.
    if (upload_ && d4recCount(upload_) > 0 && d4zap(upload_, 1, d4recCount(upload_)) < 0) {
      d4close(upload_);
      upload_ = nullptr;
    }
  } else {
    std::error_code ec;
    // The error is ignored here: should the directory be missing, d4create fails, upload_ stays
    // null and Init returns 0.
    std::filesystem::create_directories(makeYearPath("UPLOAD"), ec);
    upload_ = d4create(*settings_, path.c_str(), kUploadFields);
  }
  if (!upload_) return 0;
  grid = package::showLockedList(Panel1, upload_);
  // Field 7 is the column that UnpackFetched sets to "1" and that DelButtonClick checks before
  // asking; the grid's row marking is tied to it.
  grid->markRows = 1;
  grid->markField = 7;
  LoadNetSettings();
  // The operator logs on first: the window opens in the server address. (The
  // list's buttons come first in the Tab order, so the focus would otherwise
  // land on 关闭, where a Return typed after the address ends the mailbox.)
  IPAddrEdit->setFocus();
  return 1;
}

void TRemotePackForm::LoadNetSettings() {
  const auto s = os::loadNetSettings(os::NetSection::DataReceive);
  IPAddrEdit->setText(s.serverIP);
  MailEdit->setText(s.dataMailBox);
}

void TRemotePackForm::SaveNetSettings() {
  os::saveNetSettings(os::NetSection::DataReceive, {IPAddrEdit->text(), MailEdit->text()});
}

// The mailbox name as the request will carry it; nullopt when the name holds a character the
// request cannot carry.
std::optional<std::string> TRemotePackForm::mailbox() const { return typedRequestText(MailEdit->text()); }

req::MailboxKey TRemotePackForm::keyOf(long rec) {
  // Moves the list to rec and leaves it there; the key is built from fields 1, 3 and 4 of that
  // record.
  d4go(upload_, rec);
  return {fieldOf(upload_, 1), fieldOf(upload_, 3), fieldOf(upload_, 4)};
}

bool TRemotePackForm::send(Pending kind) {
  // A mailbox application keeps the server the client already has; every other request goes to the
  // address in IPAddrEdit.
  AppSrvClient1->SetServer(kind == MailboxAppend ? AppSrvClient1->Server() : IPAddrEdit->text().trimmed());
  pendingRequest = kind;
  if (AppSrvClient1->Send()) return true;
  // When Send fails no answer will come, so the pending kind is cleared here and the caller learns
  // it from the false result.
  pendingRequest = None;
  showInfo(QString::fromUtf8(req::kMailboxLinkFailedText));
  return false;
}

void TRemotePackForm::LinkButtonClick() {
  // A name or password the request cannot carry is refused (a name's
  // message names the character, a password's none) and nothing is sent.
  const std::optional<std::string> box = mailbox();
  if (!box) return MailEdit->setFocus();
  const std::optional<std::string> password = typedPassword(PassEdit->text());
  if (!password) return PassEdit->setFocus();
  req::prepareGetInfo(*AppSrvClient1, IPAddrEdit->text().trimmed(), *box, *password);
  send(GetInfo);
}

void TRemotePackForm::FlushButtonClick() {
  // Refresh acts only after log-on, which is when LinkButton has been disabled; it repeats the
  // log-on request to refill the list.
  if (LinkButton->isEnabled()) return;
  LinkButtonClick();
}

void TRemotePackForm::UnPackButtonClick() {
  if (d4recCount(upload_) <= 0) return;
  // setRecNo moves upload_ to the grid's selected row before that row's number is taken.
  grid->setRecNo();
  pendingRecord_ = d4recNo(upload_);
  const std::optional<std::string> box = mailbox();
  if (!box) return;
  req::prepareGetData(*AppSrvClient1, *box, keyOf(pendingRecord_));
  // The list buttons and Button1 stay disabled until the answer comes, so a second fetch cannot
  // overwrite pendingRecord_. A failed send enables them again at once.
  setFetching(true);
  if (!send(GetData)) setFetching(false);
}

void TRemotePackForm::setFetching(bool on) {
  // Disabling moves the focus on to 关闭; it comes back with the answer.
  std::vector<QWidget*> held = listButtons();
  held.push_back(Button1);
  if (on)
    busy_.disable(held);
  else
    busy_.enable(held);
}

void TRemotePackForm::DelButtonClick() {
  if (d4recCount(upload_) <= 0) return;
  grid->setRecNo();
  pendingRecord_ = d4recNo(upload_);
  const std::string done = text::trim(fieldOf(upload_, 7));
  // Only a package not yet unpacked (field 7 blank or "0") asks for confirmation; for an unpacked
  // one the delete request is sent without asking.
  if ((done.empty() || done == "0") &&
      askConfirm(QStringLiteral("数据未解包，删除吗"), QStringLiteral("是"), QStringLiteral("否")) != 1)
    return;
  const std::optional<std::string> box = mailbox();
  if (!box) return;
  req::prepareDeleteData(*AppSrvClient1, *box, keyOf(pendingRecord_));
  send(DeleteData);
}

void TRemotePackForm::Button1Click() {
  MailApplication a;
  if (ShowEditMailForm(a) != 1) return;
  req::MailboxApplication in;
  in.server = a.server;
  // The dialog took only texts the request can carry; should one still
  // fail, nothing is sent.
  const std::pair<const QString*, std::string*> texts[] = {
      {&a.code, &in.code},       {&a.description, &in.description}, {&a.password, &in.password},
      {&a.contact, &in.contact}, {&a.telephone, &in.telephone},     {&a.email, &in.email},
      {&a.unit, &in.unit}};
  for (const auto& [typed, out] : texts) {
    // The password goes through the password conversion, which names no character; every other
    // text goes through the request conversion.
    std::optional<std::string> bytes = typed == &a.password ? typedPassword(*typed) : typedRequestText(*typed);
    if (!bytes) return;
    *out = std::move(*bytes);
  }
  req::prepareMailboxAppend(*AppSrvClient1, in);
  send(MailboxAppend);
}

void TRemotePackForm::CloseButtonClick() { close(); }

void TRemotePackForm::closing() { SaveNetSettings(); }

void TRemotePackForm::fillList(const std::vector<req::MailboxEntry>& entries) {
  // The list mirrors the server's answer: all rows are removed, then one record is appended per
  // entry with its seven fields in column order.
  if (d4recCount(upload_) > 0) d4zap(upload_, 1, d4recCount(upload_));
  for (const auto& e : entries) {
    d4appendStart(upload_, 0);
    d4blank(upload_);
    for (int j = 0; j < 7; ++j) f4assign(d4fieldJ(upload_, j + 1), e.fields[std::size_t(j)]);
    d4append(upload_);
  }
  d4flush(upload_);
  grid->AdjustBottom();
}

void TRemotePackForm::storeFetched(const std::string& package) {
  // The package goes to TEMP\<record number> whole or not at all; an empty
  // one is no package and reaches no receive window.
  if (package.empty()) {
    showInfo(QStringLiteral("数据包已损坏,不能解包!"));
    return;
  }
  // The file is named by the list's record number, never by a field from the server, and
  // UnpackFetched removes it again.
  const std::string path = makeYearPath("TEMP\\" + std::to_string(pendingRecord_));
  os::AtomicFile out(path);
  if (!out.open() || !out.write(package) || !out.commit()) {
    showInfo(QStringLiteral("不能建立文件%1").arg(QString::fromStdString(path)));
    return;
  }
  UnpackFetched(out.targetPath());
}

void TRemotePackForm::removeRecord(long rec) {
  d4flush(upload_);
  // Every record is recalled first, so that the pack removes only the chosen record whatever
  // deletion marks the file held before.
  for (long r = 1; r <= d4recCount(upload_); ++r) {
    d4go(upload_, r);
    d4recall(upload_);
  }
  d4go(upload_, rec);
  d4delete(upload_);
  d4pack(upload_);
  grid->Adjust();
}

void TRemotePackForm::AppSrvClient1RequestDone(exchange::TAppSrvClient&, int error) {
  const int kind = pendingRequest;
  // The kind is cleared before dispatch. A send made while this answer is handled then records its
  // own kind: a fetch leads through storeFetched and UnpackFetched to an UnpackSuccess request.
  pendingRequest = None;
  if (error != 0) {
    showInfo(QString::fromUtf8(req::kMailboxLinkFailedText));
  } else if (kind == GetInfo) {
    std::vector<req::MailboxEntry> entries;
    // Every package is listed whatever its unit code looks like: the code
    // only goes back to the server as part of the package's key (a fetched
    // package is stored under the row's number), never into a path.
    const req::Verdict v = req::judgeGetInfo(MWBuffer1, entries);
    if (!v.ok()) {
      showInfo(v.message());
    } else {
      fillList(entries);
      // After log-on the log-on controls are frozen, so the listed packages stay tied to the
      // server and mailbox that listed them; Refresh repeats the request with the same texts.
      LinkButton->setEnabled(false);
      IPAddrEdit->setEnabled(false);
      MailEdit->setEnabled(false);
      PassEdit->setEnabled(false);
      setListButtons(true);
    }
  } else if (kind == GetData) {
    std::string package;
    const req::Verdict v = req::judgeGetData(MWBuffer1, package);
    if (v.ok())
      storeFetched(package);
    else
      showInfo(v.message());
  } else if (kind == DeleteData) {
    const req::Verdict v = req::judgeDeleteData(MWBuffer1);
    if (v.ok())
      removeRecord(pendingRecord_);
    else
      showInfo(v.message());
  } else if (kind == MailboxAppend) {
    const req::Verdict v = req::judgeMailboxAppend(MWBuffer1);
    // An UnpackSuccess answer reaches none of these branches and shows nothing unless error was
    // nonzero.
    showInfo(v.ok() ? QString::fromUtf8(req::kMailboxAppliedText) : v.message());
  }
  // The buttons come back after a fetch even when storing or unpacking failed. This runs only
  // after UnpackFetched has returned, including its modal receive window.
  if (kind == GetData) setFetching(false);
}

void TRemotePackForm::AppSrvClient1SessionClosed(exchange::TAppSrvClient&, int) {
  // The end of the session shows the lost-connection message and closes the window, whatever
  // request was pending.
  showInfo(QString::fromUtf8(req::kMailboxLostText));
  close();
}

void TRemotePackForm::UnpackFetched(const std::string& path) {
  d4go(upload_, pendingRecord_);
  // The file-type field picks the kind of receive window. When makeReceiveWindow returns none,
  // done stays 0 and only the file is removed.
  const int kind = req::uploadKindIndex(fieldOf(upload_, 3));
  int done = 0;
  if (auto w = receive::makeReceiveWindow(kind, this)) {
    // The window's own path controls are hidden, because the path comes from the fetched file and
    // is not chosen by the operator.
    w->pathLabel->hide();
    w->inputPath->hide();
    w->DispPackageButton->hide();
    w->PathButton->hide();
    if (w->Init(kind) == 1) {
      w->inputPath->setText(QString::fromStdString(path));
      // A package the window refuses is not shown as an empty window.
      if (w->ShowPackage() == 1) {
        w->exec();
        done = w->unpackDone;
      }
    }
  }
  os::removeFile(path);
  if (!done) return;
  d4go(upload_, pendingRecord_);
  f4assign(d4fieldJ(upload_, 7), "1");
  d4flush(upload_);
  grid->Adjust();
  const std::optional<std::string> box = mailbox();
  if (!box) return;
  // The server is told of the unpack only after the local flag is flushed. A mailbox name that no
  // longer converts skips the notice and leaves the row marked.
  req::prepareUnpackSuccess(*AppSrvClient1, *box, keyOf(pendingRecord_));
  send(UnpackSuccess);
}

void ShowRemotePackForm() {
  TRemotePackForm form;
  // Init returns 0 when the working year or the list cannot be opened, and the window is then
  // dropped without being shown.
  if (form.Init() == 1) form.exec();
}

}  // namespace zemb
