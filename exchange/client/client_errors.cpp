/*
 * Maps an AppSrvError number to a short English text for logs and tests.
 */
#include "exchange/client/client_errors.h"

namespace exchange {

std::string appSrvErrorText(int error) {
  switch (error) {
    case kAppSrvOk: return "no error";
    case kAppSrvClosedEarly: return "session closed prematurely";
    case kAppSrvTimedOut: return "request timed out";
    case kAppSrvConnectionRefused: return "connection refused";
    case kAppSrvNetworkDown: return "network down";
    case kAppSrvHostUnreachable: return "host unreachable";
    case kAppSrvHostNotFound: return "host not found";
    // Any number without its own case, kAppSrvSocketError included, reads as "socket error" and
    // its value, e.g. 10000 gives "socket error 10000".
    default: return "socket error " + std::to_string(error);
  }
}

}  // namespace exchange
