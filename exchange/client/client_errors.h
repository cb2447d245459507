#pragma once
// The error numbers OnRequestDone reports. They keep the socket error numbers
// the server client has always reported, so a caller only tests for 0 and
// may log the number.
#include <string>

namespace exchange {

enum AppSrvError : int {
  kAppSrvOk = 0,
  // The connection closed (or was closed) while a request was outstanding.
  kAppSrvClosedEarly = 10004,
  // The server gave no answer within the client's time-out.
  kAppSrvTimedOut = 10060,
  kAppSrvConnectionRefused = 10061,
  kAppSrvNetworkDown = 10050,
  kAppSrvHostUnreachable = 10065,
  kAppSrvHostNotFound = 11001,
  // Any other socket failure.
  kAppSrvSocketError = 10000,
};

// A short English description of an error number, for logs and tests.
std::string appSrvErrorText(int error);

}  // namespace exchange
