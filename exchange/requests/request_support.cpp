/*
 * Holds what every request shares: a verdict drawn from the answer's status, and a writer that
 * fills the client's request buffer one field at a time.
 */
#include "exchange/requests/request_support.h"

#include "platform/os/paths.h"
#include "platform/text/gb2312.h"

#include <fstream>
#include <sstream>

namespace exchange::requests {

QString Verdict::message() const {
  // Only Malformed uses the fixed text; a refusal shows field 1 decoded from GB2312.
  if (kind == Malformed) return QString::fromUtf8(kMalformedAnswerText);
  return text::decode(serverText);
}

Verdict judgeStatus(TMWBuffer& answer, StatusRule rule) {
  Verdict v;
  try {
    if (!answer.HasData()) return v;
    answer.First();
    if (answer.GetEof()) return v;
    const std::string status = answer.GetFields(0);
    if (status.empty()) return v;
    // For example, status "2" is a refusal under OneIsSuccess but a success under ZeroIsRefusal.
    const bool success = rule == StatusRule::OneIsSuccess ? status == "1" : status != "0";
    if (success) {
      v.kind = Verdict::Success;
    } else {
      v.kind = Verdict::Refused;
      v.serverText = answer.GetFields(1);
    }
  } catch (const MWBufferException&) {
    // A read error anywhere, even while fetching the refusal text, turns the verdict back to
    // Malformed.
    v = Verdict{};
  }
  return v;
}

RequestWriter::RequestWriter(TAppSrvClient& client, std::string_view functionCode)
    : buffer_(client.RequestBuffer()) {
  client.SetFunctionCode(std::string(functionCode));
  // Every request starts from a rewritten buffer, so the first text, number or file call begins
  // record one.
  buffer_.Rewrite();
}

RequestWriter& RequestWriter::text(std::string_view bytes) {
  buffer_.WriteFields(startRecord_, {MWValue(bytes)});
  startRecord_ = false;
  return *this;
}

RequestWriter& RequestWriter::number(long long value) {
  buffer_.WriteFields(startRecord_, {MWValue(value)});
  startRecord_ = false;
  return *this;
}

RequestWriter& RequestWriter::file(std::string_view bytes) {
  buffer_.WriteBinaryField(startRecord_, mwString, bytes);
  startRecord_ = false;
  return *this;
}

RequestWriter& RequestWriter::newRecord() {
  startRecord_ = true;
  return *this;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
  const auto found = os::findExisting(path);
  // A path that was found without regard to case must still pass the file check before it is
  // opened.
  if (!found || !os::fileExists(*found)) return false;
  std::ifstream in(*found, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) return false;
  // bytes is replaced only on success; when the function returns false, it keeps what it held.
  bytes = std::move(all).str();
  return true;
}

// An encoding failure yields an empty string rather than an error.
std::string wireText(const char* utf8) { return text::encode(QString::fromUtf8(utf8)).value_or(std::string()); }

}  // namespace exchange::requests
