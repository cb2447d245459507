#pragma once
// TQuelvoraFormX: the window the container shows as the control. It holds
// the conversation with the application server: log-on, the analysis and
// transcription initialisations that bring the data box's dictionaries and
// layouts into the client work tree, log-out and the lost connection; and
// the buttons that open the analysis-table forms and the user registration.
#include "exchange/buffer/mw_buffer.h"
#include "exchange/client/app_srv_client.h"
#include "platform/ui/busy_focus.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quelvora {

class TQuelvoraFormX : public QWidget {
  Q_OBJECT

 public:
  explicit TQuelvoraFormX(QWidget* parent = nullptr);
  ~TQuelvoraFormX() override;

  // --- Components -------------------------------------------------------------
  QGroupBox* GroupBox1;
  QPushButton* FxInitButton;
  QPushButton* FXGLButton;
  QPushButton* FXRunButton;
  QPushButton* GuoLuButton;
  QPushButton* LogOnButton;
  QPushButton* LogOutButton;
  QPlainTextEdit* Memo1;
  QGroupBox* GroupBox2;
  QLabel* Label5;
  QLineEdit* UserEdit;
  QLabel* Label6;
  QLineEdit* UserPassEdit;
  QLabel* Label7;
  QLineEdit* HTTPEdit;
  QLabel* Label1;
  QLineEdit* DataBoxEdit;
  QPushButton* UserRegButton;
  exchange::TAppSrvClient* AppSrvClient1;
  exchange::TMWBuffer MWBuffer1;

  // Which initialisation is outstanding: 1 analysis, 2 transcription, 0 none.
  int FInitMode = 0;
  // The last texts the container put into IPAddr, MailAddr, m_UserName (GB2312).
  std::string ipAddrText;
  std::string mailAddrText;
  std::string userNameText;

  // --- Form properties the container reads and sets ---------------------------
  bool autoScroll = false;
  // The border the form draws around itself: 0 none, 1 single line,
  // 2 sunken, 3 raised (TxActiveFormBorderStyle).
  std::int32_t axBorderStyle() const { return axBorderStyle_; }
  void setAxBorderStyle(std::int32_t style);
  bool keyPreview = false;
  std::int32_t pixelsPerInch = 96;
  std::int32_t printScale = 1;
  bool scaled = true;
  std::string helpFile;  // GB2312
  std::int32_t windowStateValue = 0;
  std::int16_t cursorValue = 0;
  bool active() const { return active_; }

  // The seven form events (activate, click, create, double-click, destroy,
  // deactivate, paint) by their event DISPIDs; set by the COM object after
  // the form is built, so the create event goes nowhere.
  std::function<void(int dispid)> eventHook;

  // The transcription year chosen for GuoLuButton (the year dialog): the
  // first four characters of the entry chosen, or "" when none was and
  // nothing is sent. Replaceable in tests.
  std::function<std::string()> chooseTranscriptionYear;

  // --- Handlers -----------------------------------------------------------------
  void FormCreate();
  void LogOnButtonClick();
  void FxInitButtonClick();
  void GuoLuButtonClick();
  void FXGLButtonClick();
  void FXRunButtonClick();
  void UserRegButtonClick();
  void LogOutButtonClick();
  void AppSrvClient1RequestDone(exchange::TAppSrvClient& sender, int error);
  void AppSrvClient1SessionClosed(exchange::TAppSrvClient& sender, int error);

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void fire(int dispid);
  void setLoggedOff();
  // Whether the keyboard focus is (or returns) inside the form.
  bool holdsFocus() const;
  void setLogOnEditsEnabled(bool on);
  void setAnalysisButtons(bool on);
  // 分析表管理, 分析表处理 and 固定过录表.
  std::vector<QWidget*> analysisButtons() const;
  // The buttons an initialisation request holds off: 分析初始化 and the
  // analysis buttons, with 退出登录 for the analysis initialisation.
  std::vector<QWidget*> initHeldButtons(bool logOut) const;
  void installReplyHandler();
  // An edit's text as GB2312; shows a message and answers false when it
  // cannot be held.
  bool editText(QLineEdit* edit, std::string& out);
  // The data box edit's text for a request; false after a message when it
  // cannot be held or cannot name a directory of the work tree.
  bool dataBoxToSend(std::string& box);
  // The default beep and "服务器连接失败!".
  void reportLinkFailed();
  // Writes the archive to a private scratch file under the base directory,
  // unpacks it into target and removes the scratch file. False after the
  // extraction message.
  bool unpackArchive(const std::string& archive, const std::string& target);
  void analysisInitDone(exchange::TMWBuffer& answer);
  void transcriptionInitDone(exchange::TMWBuffer& answer);

  // The data box of the last LOGON or analysis FXINIT sent: its answer
  // belongs to that box.
  std::string sentBox_;
  bool active_ = false;
  std::int32_t axBorderStyle_ = 0;
  // The buttons an initialisation request holds off.
  ui::BusyFocus busy_;
};

}  // namespace quelvora
