#pragma once
// GETGUOLUDATA: fetch a transcription table, by unit or by period. It goes
// out through the control's client and leaves Server as LOGON set it.
// Status "1" is success; field 1 is then VTTAL.DBF and field 2 VMSELE.DBF.
#include "exchange/requests/request_support.h"

namespace exchange::requests {

inline constexpr const char* kGuoluFailedText = "失败";  // transport failure

struct GuoluByUnit {
  std::string user;
  std::string tableCode;  // field 1 of the chosen TABLIST.DBF row
  int rowsPerPage = 20;   // 1 to 40
  int rowNumber = 0;
  int source = 0;  // 1 comprehensive table, 0 base table
  int sortMode = 3;
  int totalsFlag = 0;
  int period = 1;  // 1 for an annual table; else 0 (全年总计) or the period chosen
  std::string dataBox;
  std::string year;  // 4 digits
};

struct GuoluByPeriod {
  std::string user;
  std::string tableCode;
  int rowNumber = 0;
  int totalsFlag = 0;
  std::string dataBox;
  std::string year;  // 4 digits
};

// Not ok when the year is not 4 digits or the rows per page are not 1 to 40.
Prepared prepareGuoluByUnit(TAppSrvClient& client, const GuoluByUnit& in);
Prepared prepareGuoluByPeriod(TAppSrvClient& client, const GuoluByPeriod& in);
Verdict judgeGetGuoluData(TMWBuffer& answer, std::string& vttal, std::string& vmsele);

}  // namespace exchange::requests
