#pragma once
// What every request of the catalogue shares: the function codes, filling
// the client's request buffer (one record unless a request says otherwise),
// and judging an answer. Field 0 of the answer's first record is the status;
// on refusal field 1 is the server's text, shown unchanged. An answer without
// a record, with an empty status or with damaged data is never a success.
#include "exchange/buffer/mw_buffer.h"
#include "exchange/client/app_srv_client.h"

#include <QString>
#include <string>
#include <string_view>

namespace exchange::requests {

inline constexpr std::string_view kUpload = "UPLOAD";
inline constexpr std::string_view kDataPackage = "DATAPACKAGE";
inline constexpr std::string_view kMailbox = "MAILBOX";
inline constexpr std::string_view kLogon = "LOGON";
inline constexpr std::string_view kFxInit = "FXINIT";
inline constexpr std::string_view kRemoteGetFxData = "REMOTEGETFXDATA";
inline constexpr std::string_view kGetGuoluData = "GETGUOLUDATA";
inline constexpr std::string_view kUserReg = "USERREG";

// Shown when an answer arrived but cannot be read as one.
inline constexpr const char* kMalformedAnswerText = "服务器的应答不完整或无法识别!";

// Whether a request could be prepared; when not, nothing is to be sent and
// message (possibly empty) says why.
struct Prepared {
  bool ok = true;
  QString message;
  explicit operator bool() const { return ok; }
};

struct Verdict {
  enum Kind { Success, Refused, Malformed } kind = Malformed;
  std::string serverText;  // GB2312: field 1 of a refusal
  bool ok() const { return kind == Success; }
  // The text a window shows for a refusal or a malformed answer.
  QString message() const;
};

enum class StatusRule {
  OneIsSuccess,   // "1" success, any other status a refusal
  ZeroIsRefusal,  // "0" a refusal, any other status success
};

// Judges the status of the answer (the cursor ends on the first record).
Verdict judgeStatus(TMWBuffer& answer, StatusRule rule);

// Writes the fields of one request: the first value starts the record,
// the following ones extend it.
class RequestWriter {
 public:
  // Sets the function code and rewrites the request buffer.
  RequestWriter(TAppSrvClient& client, std::string_view functionCode);
  RequestWriter& text(std::string_view bytes);
  RequestWriter& number(long long value);
  // A whole file's bytes as one field.
  RequestWriter& file(std::string_view bytes);
  // The next value starts a new record.
  RequestWriter& newRecord();

 private:
  TMWBuffer& buffer_;
  bool startRecord_ = true;
};

// All bytes of an existing file (found without regard to case); false when
// it does not exist or cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes);

// A system text (UTF-8 in the source) as the GB2312 bytes that go on the wire.
std::string wireText(const char* utf8);

}  // namespace exchange::requests
