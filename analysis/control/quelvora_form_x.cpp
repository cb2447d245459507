#include "analysis/control/quelvora_form_x.h"

#include "analysis/control/quelvora_type_library.h"
#include "analysis/environment/archive_extract.h"
#include "analysis/environment/remote_env.h"
#include "analysis/environment/server_address.h"
#include "analysis/fxdef/fxreg_form.h"
#include "analysis/run/fx_run_form.h"
#include "analysis/transcription/guolu_form.h"
#include "analysis/transcription/year_form.h"
#include "analysis/userreg/userreg_form.h"
#include "data/formula/expr4_tag_engine.h"
#include "data/system/file_helpers.h"
#include "data/system/messages.h"
#include "data/system/typed_text.h"
#include "exchange/requests/fx_init.h"
#include "exchange/requests/logon.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/text/gb2312.h"
#include "platform/ui/byte_limit.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/keyboard_conventions.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/one_line.h"
#include "platform/ui/star_mask.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include <dlfcn.h>

namespace quelvora {

namespace {

constexpr const char* kLinkLostText = "与服务器连接被中断!";

QPushButton* button(const char* caption, QWidget* parent, bool enabled) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setEnabled(enabled);
  return b;
}

// The directory of the module this code lives in.
std::string moduleDir() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&moduleDir), &info) && info.dli_fname)
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath().toStdString();
  return {};
}

}  // namespace

TQuelvoraFormX::TQuelvoraFormX(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("QuelvoraFormX"));
  // Whatever container shows the control, Return presses its focused button
  // and a one-line box takes one line (a no-op when the container installed
  // the rules already).
  ui::installKeyboardConventions();
  ui::installOneLineBoxes();
  setWindowTitle(QStringLiteral("QuelvoraFormX"));
  setFont(ui::makeFont(ui::FontSpec{"Fixedsys", 16}));

  GroupBox1 = new QGroupBox(QString::fromUtf8("远程分析"), this);
  FxInitButton = button("分析初始化", GroupBox1, false);
  FXGLButton = button("分析表管理", GroupBox1, false);
  FXRunButton = button("分析表处理", GroupBox1, false);
  GuoLuButton = button("固定过录表", GroupBox1, false);
  auto* g1 = new QVBoxLayout(GroupBox1);
  for (QPushButton* b : {FxInitButton, FXGLButton, FXRunButton, GuoLuButton}) g1->addWidget(b);

  GroupBox2 = new QGroupBox(QString::fromUtf8("远程登录"), this);
  auto* g2 = new QGridLayout(GroupBox2);
  auto row = [&](int r, const char* label, QLabel*& l, QLineEdit*& e) {
    l = new QLabel(QString::fromUtf8(label), GroupBox2);
    e = new QLineEdit(GroupBox2);
    l->setBuddy(e);
    g2->addWidget(l, r, 0);
    g2->addWidget(e, r, 1);
  };
  row(0, "用  户  名", Label5, UserEdit);
  row(1, "口      令", Label6, UserPassEdit);
  row(2, "服务器地址", Label7, HTTPEdit);
  row(3, "数据存储区", Label1, DataBoxEdit);
  UserEdit->setMaxLength(9);
  UserPassEdit->setMaxLength(6);
  ui::maskWithStars(*UserPassEdit);
  // The name is kept in a buffer of fixed size, which counts bytes.
  ui::limitBytes(DataBoxEdit, kMaxDataBox);
  UserEdit->setObjectName(QStringLiteral("UserEdit"));
  UserPassEdit->setObjectName(QStringLiteral("UserPassEdit"));
  HTTPEdit->setObjectName(QStringLiteral("HTTPEdit"));
  DataBoxEdit->setObjectName(QStringLiteral("DataBoxEdit"));

  LogOnButton = button("开始登录", this, true);
  LogOutButton = button("退出登录", this, false);
  UserRegButton = button("&U.用户注册", this, true);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setPlainText(QString());  // one empty line

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(LogOnButton);
  buttons->addWidget(LogOutButton);
  buttons->addWidget(UserRegButton);
  buttons->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(GroupBox2, 3);
  top->addLayout(buttons, 1);
  top->addWidget(GroupBox1, 2);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(Memo1, 1);
  // Tab follows the form from left to right: the log-on edits, the log-on
  // buttons, the analysis buttons, the log.
  QWidget* tabOrder[] = {UserEdit,      UserPassEdit, HTTPEdit,   DataBoxEdit, LogOnButton, LogOutButton, UserRegButton,
                         FxInitButton,  FXGLButton,   FXRunButton, GuoLuButton, Memo1};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  MWBuffer1.SetDataBufferSize(256);
  MWBuffer1.SetHeaderSize(0);
  MWBuffer1.SetAutoExpand(256);
  AppSrvClient1 = new exchange::TAppSrvClient(this);
  AppSrvClient1->SetPort(QString::fromLatin1(exchange::TAppSrvClient::kDefaultPort));
  AppSrvClient1->SetAnswer(&MWBuffer1);
  installReplyHandler();
  AppSrvClient1->OnSessionClosed = [this](exchange::TAppSrvClient& c, int e) { AppSrvClient1SessionClosed(c, e); };

  connect(LogOnButton, &QPushButton::clicked, this, [this] { LogOnButtonClick(); });
  connect(LogOutButton, &QPushButton::clicked, this, [this] { LogOutButtonClick(); });
  connect(FxInitButton, &QPushButton::clicked, this, [this] { FxInitButtonClick(); });
  connect(GuoLuButton, &QPushButton::clicked, this, [this] { GuoLuButtonClick(); });
  connect(FXGLButton, &QPushButton::clicked, this, [this] { FXGLButtonClick(); });
  connect(FXRunButton, &QPushButton::clicked, this, [this] { FXRunButtonClick(); });
  connect(UserRegButton, &QPushButton::clicked, this, [this] { UserRegButtonClick(); });

  chooseTranscriptionYear = [this] { return ShowYearForm(this); };

  FormCreate();
  fire(DISPID_OnCreate);
}

TQuelvoraFormX::~TQuelvoraFormX() {
  fire(DISPID_OnDestroy);
  eventHook = nullptr;
  // The client goes first and reports nothing more to a form that is going.
  AppSrvClient1->OnRequestDone = nullptr;
  AppSrvClient1->OnSessionClosed = nullptr;
  AppSrvClient1->SetAnswer(nullptr);
  delete AppSrvClient1;
}

void TQuelvoraFormX::FormCreate() {
  WinSysDir = moduleDir();
  // Index tags and their filters (the code library's levels) are evaluated
  // by the formula engine, whose errors show in the system's message box.
  installFormulaEngine();
}

void TQuelvoraFormX::fire(int dispid) {
  if (eventHook) eventHook(dispid);
}

bool TQuelvoraFormX::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) {
    active_ = true;
    fire(DISPID_OnActivate);
  } else if (e->type() == QEvent::WindowDeactivate) {
    active_ = false;
    fire(DISPID_OnDeactivate);
  }
  return QWidget::event(e);
}

void TQuelvoraFormX::setAxBorderStyle(std::int32_t style) {
  axBorderStyle_ = style;
  // The components stay inside the border.
  const int width = style == 1 ? 1 : style == 2 || style == 3 ? 2 : 0;
  setContentsMargins(width, width, width, width);
  update();
}

void TQuelvoraFormX::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  if (axBorderStyle_ == 1 || axBorderStyle_ == 2 || axBorderStyle_ == 3) {
    QPainter p(this);
    const QRect r = rect();
    if (axBorderStyle_ == 1)
      qDrawPlainRect(&p, r, palette().color(QPalette::WindowText), 1);
    else
      qDrawShadePanel(&p, r, palette(), axBorderStyle_ == 2, 2);
  }
  fire(DISPID_OnPaint);
}

void TQuelvoraFormX::mouseReleaseEvent(QMouseEvent* e) {
  QWidget::mouseReleaseEvent(e);
  fire(DISPID_OnClick);
}

void TQuelvoraFormX::mouseDoubleClickEvent(QMouseEvent* e) {
  QWidget::mouseDoubleClickEvent(e);
  fire(DISPID_OnDblClick);
}

// --- States ----------------------------------------------------------------

void TQuelvoraFormX::setLogOnEditsEnabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{LogOnButton, UserEdit, UserPassEdit, HTTPEdit, DataBoxEdit})
    w->setEnabled(on);
}

void TQuelvoraFormX::setAnalysisButtons(bool on) {
  for (QWidget* b : analysisButtons()) b->setEnabled(on);
}

std::vector<QWidget*> TQuelvoraFormX::analysisButtons() const { return {FXGLButton, FXRunButton, GuoLuButton}; }

std::vector<QWidget*> TQuelvoraFormX::initHeldButtons(bool logOut) const {
  std::vector<QWidget*> held = analysisButtons();
  held.push_back(FxInitButton);
  if (logOut) held.push_back(LogOutButton);
  return held;
}

bool TQuelvoraFormX::holdsFocus() const {
  // The window's focus widget, also while another window (a message box) is
  // active: the focus returns to it when the window is active again.
  return isAncestorOf(window()->focusWidget());
}

void TQuelvoraFormX::setLoggedOff() {
  const bool hadFocus = holdsFocus();
  setLogOnEditsEnabled(true);
  FxInitButton->setEnabled(false);
  setAnalysisButtons(false);
  LogOutButton->setEnabled(false);
  // The next step is a new log-on, not whatever button lay next.
  if (hadFocus) LogOnButton->setFocus();
}

void TQuelvoraFormX::installReplyHandler() {
  AppSrvClient1->OnRequestDone = [this](exchange::TAppSrvClient& c, int e) { AppSrvClient1RequestDone(c, e); };
}

bool TQuelvoraFormX::editText(QLineEdit* edit, std::string& out) {
  // The password's refusal names none of its characters.
  const auto bytes = edit == UserPassEdit ? typedPassword(edit->text()) : typedRequestText(edit->text());
  if (!bytes) return false;
  out = *bytes;
  return true;
}

// --- Requests ----------------------------------------------------------------

void TQuelvoraFormX::reportLinkFailed() {
  ui::errorBeep();
  showInfo(QString::fromUtf8(exchange::requests::kServerLinkFailedText));
}

bool TQuelvoraFormX::dataBoxToSend(std::string& box) {
  if (!editText(DataBoxEdit, box)) return false;
  // The data box names a directory of the work tree.
  if (isDataBoxName(box)) return true;
  ui::errorBeep();
  showInfo(QString::fromUtf8("数据存储区名称不能作为目录名!"));
  return false;
}

void TQuelvoraFormX::LogOnButtonClick() {
  exchange::requests::LogonRequest in;
  if (!editText(UserEdit, in.user) || !editText(UserPassEdit, in.password) || !dataBoxToSend(in.dataBox)) return;
  exchange::requests::prepareLogon(*AppSrvClient1, in);
  applyServerAddress(*AppSrvClient1, HTTPEdit->text());
  if (!AppSrvClient1->Send()) {
    reportLinkFailed();
    return;
  }
  sentBox_ = in.dataBox;
}

void TQuelvoraFormX::FxInitButtonClick() {
  std::string user, box;
  if (!editText(UserEdit, user) || !dataBoxToSend(box)) return;
  exchange::requests::prepareFxInitAnalysis(*AppSrvClient1, user, box);
  applyServerAddress(*AppSrvClient1, HTTPEdit->text());
  if (!AppSrvClient1->Send()) {
    reportLinkFailed();
    return;
  }
  // The answer is the archive of this box, whatever the edit holds by then.
  sentBox_ = box;
  FInitMode = 1;
  busy_.disable(initHeldButtons(true));
}

void TQuelvoraFormX::GuoLuButtonClick() {
  const std::string year = chooseTranscriptionYear ? chooseTranscriptionYear() : std::string();
  if (year.empty()) return;  // nothing chosen: nothing is sent
  GuoLuYear = year;
  std::string user, box;
  if (!editText(UserEdit, user) || !editText(DataBoxEdit, box)) return;
  const auto prepared = exchange::requests::prepareFxInitTranscription(*AppSrvClient1, user, box, year);
  if (!prepared) {
    ui::errorBeep();
    showInfo(prepared.message);
    return;
  }
  // Layouts of the transcription tables are found under <work>/<year>/.
  setYear(year);
  setYearDir();
  applyServerAddress(*AppSrvClient1, HTTPEdit->text());
  if (!AppSrvClient1->Send()) {
    reportLinkFailed();
    return;
  }
  FInitMode = 2;
  busy_.disable(initHeldButtons(false));
}

void TQuelvoraFormX::FXGLButtonClick() {
  ShowFXRegForm(CurDataBox);
  installReplyHandler();
}

void TQuelvoraFormX::FXRunButtonClick() {
  std::string user;
  if (editText(UserEdit, user)) ShowFXRunForm(AppSrvClient1, user);
  installReplyHandler();
}

void TQuelvoraFormX::UserRegButtonClick() { ShowUSERREGForm(HTTPEdit->text()); }

void TQuelvoraFormX::LogOutButtonClick() {
  setLoggedOff();
  AppSrvClient1->Close();
}

void TQuelvoraFormX::AppSrvClient1SessionClosed(exchange::TAppSrvClient&, int) {
  setLoggedOff();
  AppSrvClient1->Close();
  Memo1->appendPlainText(QString::fromUtf8(kLinkLostText));
}

// --- Replies -------------------------------------------------------------------

bool TQuelvoraFormX::unpackArchive(const std::string& archive, const std::string& target) {
  // The archive as received, in a private scratch file that goes again
  // once it is unpacked.
  QTemporaryFile scratch(QString::fromStdString(os::joinPath(BaseDir, "rep-XXXXXX.zip")));
  ExtractResult r;
  if (!scratch.open() || scratch.write(archive.data(), static_cast<qint64>(archive.size())) !=
                             static_cast<qint64>(archive.size()) || !scratch.flush()) {
    r.error = "cannot write the scratch archive";
  } else {
    r = extractArchive(scratch.fileName().toStdString(), target);
  }
  if (!r.ok) {
    ui::errorBeep();
    showInfo(QString::fromUtf8(kExtractFailedText));
    return false;
  }
  return true;
}

void TQuelvoraFormX::analysisInitDone(exchange::TMWBuffer& answer) {
  std::string year, archive;
  // A refused or unusable answer leaves log-out as the way on.
  const auto refused = [this] {
    LogOutButton->setEnabled(true);
    LogOnButton->setEnabled(false);
    if (holdsFocus()) LogOutButton->setFocus();  // the only way on
  };
  const auto verdict = exchange::requests::judgeFxInitAnalysis(answer, year, archive);
  if (!verdict.ok()) {
    ui::errorBeep();
    showInfo(verdict.message());
    refused();
    return;
  }
  BaseDir = fixedBaseDir();
  initRemoteSysInfo();
  // The box the request was sent for (its name was checked then).
  const std::string box = sentBox_;
  const std::string target = makeWorkPath(box);
  if (!unpackArchive(archive, target)) {
    FInitMode = -FInitMode;  // kept as it was: the caller does not reset it
    refused();
    return;
  }
  setYear(year);
  setYearDir();
  // The year's dictionaries become the box's own; a failed copy is not reported.
  const std::string yearDir = os::joinPath(target, year);
  for (const char* name : {"ICODE.DBF", "IVAR.DBF", "CONTROL.DBF"}) {
    if (const auto src = os::findExisting(os::joinPath(yearDir, name)))
      fileCopy(os::resolveCase(os::joinPath(target, name)), *src);
  }
  {
    Code4 settings;
    settings.autoOpen = 0;
    settings.safety = 0;
    settings.errOpen = 0;
    const FIELD4INFO fields[] = {{"SA01", 'C', 9, 0}, {"SA02", 'C', 30, 0}, {nullptr, 0, 0, 0}};
    const std::string slist = os::resolveCase(os::joinPath(target, "SLIST.DBF"));
    if (Data4* d = d4create(settings, slist.c_str(), fields)) d4close(d);
    code4close(&settings);
  }
  BaseDir = fixedBaseDir();
  CurDataBox = box;
  checkRemoteEnv();
  installReplyHandler();
  // The focus went on while the buttons were disabled; it comes back.
  busy_.enable(initHeldButtons(true));
}

void TQuelvoraFormX::transcriptionInitDone(exchange::TMWBuffer& answer) {
  std::string archive;
  const auto verdict = exchange::requests::judgeFxInitTranscription(answer, archive);
  if (!verdict.ok()) {
    ui::errorBeep();
    showInfo(verdict.message());
    installReplyHandler();
    return;
  }
  if (getWorkDir().empty()) {
    BaseDir = fixedBaseDir();
    initRemoteSysInfo();
  }
  if (!unpackArchive(archive, getWorkDir())) {
    FInitMode = -FInitMode;
    return;
  }
  busy_.enable(initHeldButtons(false));
  std::string user;
  if (editText(UserEdit, user)) ShowGuoluForm(AppSrvClient1, user);
  installReplyHandler();
}

void TQuelvoraFormX::AppSrvClient1RequestDone(exchange::TAppSrvClient& sender, int error) {
  if (error != 0) {
    reportLinkFailed();
    FInitMode = 0;
    return;
  }
  exchange::TMWBuffer& answer = *sender.Answer();
  const std::string& code = sender.FunctionCode();
  if (code == exchange::requests::kLogon) {
    const auto verdict = exchange::requests::judgeLogon(answer);
    if (verdict.ok()) {
      // The box logged on to is the one sent.
      BaseDir = fixedBaseDir();
      CurDataBox = sentBox_;
      FxInitButton->setEnabled(true);
      if (checkRemoteEnv() == 1) setAnalysisButtons(true);
      LogOutButton->setEnabled(true);
      const bool hadFocus = holdsFocus();
      setLogOnEditsEnabled(false);
      // The focus leaves the disabled log-on button for the next step, not
      // for the log-out button that lies next to it.
      if (hadFocus) FxInitButton->setFocus();
    } else {
      ui::errorBeep();
      showInfo(verdict.message());
      AppSrvClient1->Close();
    }
  } else if (code == exchange::requests::kFxInit && FInitMode == 1) {
    analysisInitDone(answer);
  } else if (code == exchange::requests::kFxInit && FInitMode == 2) {
    transcriptionInitDone(answer);
  }
  // A failed extraction keeps the mode it had.
  FInitMode = FInitMode < 0 ? -FInitMode : 0;
}

}  // namespace quelvora
