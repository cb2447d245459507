#pragma once
// REMOTEGETFXDATA: compute one analysis table on the server and fetch its
// result. Fields: user name, the table number (TABNO as stored, 6
// characters), data box, then the whole files <work>/<box>/FXREG.DBF,
// <work>/<box>/<TABNO>/COL.DBF and, only when it exists, ROW.DBF beside it.
// It goes out through the control's client and leaves Server as LOGON set it.
// Status "1" is success; field 1 is then the result table.
#include "exchange/requests/request_support.h"

namespace exchange::requests {

inline constexpr const char* kFxDataTimeoutText = "与服务器连接超时!";  // transport failure

struct RemoteFxRequest {
  std::string user;
  std::string tabNo;    // field 1 of the chosen FXREG.DBF row
  std::string dataBox;  // the current data box
  std::string workDir;  // the control's work directory
};

// Not ok (with a message) when the data box or table number cannot name a
// directory, or FXREG.DBF or COL.DBF is missing.
Prepared prepareRemoteGetFxData(TAppSrvClient& client, const RemoteFxRequest& in);
Verdict judgeRemoteGetFxData(TMWBuffer& answer, std::string& total);

}  // namespace exchange::requests
