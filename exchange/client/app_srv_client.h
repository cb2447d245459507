#pragma once
// TAppSrvClient: the client side of the application-server protocol, shared
// by both programs. A window gives it a server address, a function code and
// a request (in RequestBuffer()), and starts it with Send(); the client opens
// a TCP connection when it has none, waits for the server's banner line,
// sends the request as one line (function code, one blank, the buffer's
// data, CR LF), reads the one answer line (status token, blanks, the answer
// buffer's data) into Answer(), and reports through OnRequestDone. The
// connection stays open between requests.
//
// Everything runs on the GUI thread. OnRequestDone is always called from the
// event loop (never from inside Send or a socket handler), exactly once per
// accepted Send: with 0 when an answer line arrived, else with an error
// number (client_errors.h): the connection closed early, the connection or
// name lookup failed, or the connection stayed silent for Timeout() (no
// byte sent or received in that time: a long transfer or a slow server
// that keeps the line busy never times out). A Send while a
// request is outstanding is refused, not queued over it. A line that arrives
// with no request outstanding is ignored. An answer whose data cannot be
// decoded as a record buffer completes with 0 and leaves Answer() without
// data; AnswerError() says why (the request catalogue judges it a failure).
// OnSessionClosed reports the socket's error: 0 for an orderly close (by
// either side), kAppSrvTimedOut when the client dropped a silent connection,
// else the number of the failure that broke the connection.
//
// Nothing here logs, shows or stores the request: passwords travel in the
// request buffer because the server expects them, and go nowhere else.
// An exception thrown by an event handler never crosses the Qt event loop:
// the client catches it and shows its message as the system's error box.
// A handler that wants to destroy the client uses deleteLater().
#include "exchange/buffer/mw_buffer.h"
#include "exchange/client/client_errors.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QTcpSocket;
class QTimer;

namespace exchange {

enum TClientState { cstReady = 0, cstDnsLookup = 1, cstConnecting = 2, cstWaitingResponse = 3 };

class TAppSrvClient : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kDefaultPort = "2106";
  static constexpr int kDefaultTimeoutMs = 60000;

  explicit TAppSrvClient(QObject* parent = nullptr);
  ~TAppSrvClient() override;

  // --- Events -----------------------------------------------------------------
  using RequestDone = std::function<void(TAppSrvClient& sender, int error)>;
  using SessionEvent = std::function<void(TAppSrvClient& sender, int error)>;
  // The line may be changed before it is read.
  using ProcessReplyEvent = std::function<void(TAppSrvClient& sender, QByteArray& line)>;
  // Clearing bannerOk refuses the server: the connection is aborted.
  using BannerEvent = std::function<void(TAppSrvClient& sender, const QByteArray& line, bool& bannerOk)>;
  using SendEvent = std::function<void(TAppSrvClient& sender)>;
  using ErrorEvent = std::function<void(TAppSrvClient& sender, int error, const std::string& message)>;

  RequestDone OnRequestDone;
  SessionEvent OnSessionConnected;
  SessionEvent OnSessionClosed;
  ProcessReplyEvent OnBeforeProcessReply;
  ProcessReplyEvent OnAfterProcessReply;
  SendEvent OnBeforeSendRequest;
  SendEvent OnAfterSendRequest;
  BannerEvent OnBannerRcvd;
  ErrorEvent OnError;

  // --- Properties -------------------------------------------------------------
  const std::string& FunctionCode() const { return functionCode_; }
  void SetFunctionCode(std::string code) { functionCode_ = std::move(code); }
  // Host name or dotted address; the local machine after construction.
  const QString& Server() const { return server_; }
  void SetServer(const QString& server) { server_ = server; }
  const QString& Port() const { return port_; }
  void SetPort(const QString& port) { port_ = port; }
  // The request buffer, owned by the client (1024 bytes, rewritten). Send
  // takes its content at once; changing it afterwards does not change the
  // request under way.
  TMWBuffer& RequestBuffer() { return request_; }
  // The buffer answers are loaded into. By default one the client owns; a
  // window may hand its own, which must outlive the client or be taken back
  // with SetAnswer(nullptr) before it goes away.
  TMWBuffer* Answer() const { return answer_; }
  void SetAnswer(TMWBuffer* answer) { answer_ = answer; }
  // The status token of the last answer line (not used to judge success).
  const std::string& ReplyStatus() const { return replyStatus_; }
  // Why the last answer's data was refused; empty when it was well-formed.
  const std::string& AnswerError() const { return answerError_; }
  TClientState State() const { return state_; }
  bool GetConnected() const;
  // An outstanding request whose connection is silent this long (no byte
  // sent or received) completes with kAppSrvTimedOut; 0 or less: never.
  int Timeout() const { return timeoutMs_; }
  void SetTimeout(int ms) { timeoutMs_ = ms; }
  // True from an accepted Send until its completion has been posted.
  bool Pending() const { return pending_; }

  // --- Operations -------------------------------------------------------------
  // Starts the request. False (nothing sent, nothing reported later, any
  // outstanding request untouched) when it is refused: no answer buffer, a
  // request still outstanding, a bad function code or port, or a request
  // buffer without data. LastError() then says why.
  bool Send();
  // Ends the connection; an outstanding request completes with kAppSrvClosedEarly.
  void Close();
  const std::string& LastError() const { return lastError_; }

 private:
  void onConnected();
  void onDisconnected();
  void onSocketError();
  void onReadyRead();
  void onTimeout();
  // Restarts the inactivity time-out of an outstanding request.
  void bytesMoved();
  void readAvailable();
  void processLine(QByteArray line);
  void sendRequest();
  void crackHeader(const QByteArray& line, QByteArray& data);
  // Posts the completion of the outstanding request (once).
  void finish(int error);
  void triggerError(int error, const std::string& message);
  // Runs an event handler; an exception it throws is shown, never rethrown.
  // False when the handler destroyed the client.
  template <typename F>
  bool guarded(F&& f);

  std::string functionCode_;
  QTcpSocket* socket_ = nullptr;
  QTimer* timer_ = nullptr;
  QString port_ = QString::fromLatin1(kDefaultPort);
  QString server_;
  TMWBuffer request_;
  TMWBuffer ownAnswer_;
  TMWBuffer* answer_ = &ownAnswer_;
  std::string replyStatus_;
  std::string answerError_;
  std::string lastError_;
  TClientState state_ = cstReady;
  QByteArray outgoing_;  // the request line taken at Send, until it is written
  QByteArray received_;  // bytes of an incomplete line
  qsizetype scanned_ = 0;  // bytes of received_ known to hold no LF
  quint64 closeCount_ = 0;
  int closeError_ = 0;  // the error OnSessionClosed reports for this connection
  bool reading_ = false;
  bool bannerReceived_ = false;
  bool connected_ = false;
  bool pending_ = false;
  int timeoutMs_ = kDefaultTimeoutMs;
};

}  // namespace exchange
