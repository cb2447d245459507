#pragma once
// FXINIT: the initialisation archives of the analysis (FXREP: user name,
// "FXREP", data box) and of the transcription tables (GUOLUREP: user name,
// "GUOLUREP", data box, the chosen year). Status "0" is a refusal, any other
// status success; the answer must then carry what the initialisation needs.
#include "exchange/requests/request_support.h"

namespace exchange::requests {
// Transport failure: kServerLinkFailedText ("服务器连接失败!").

void prepareFxInitAnalysis(TAppSrvClient& client, std::string_view user, std::string_view dataBox);
// Not ok when year is not 4 digits.
Prepared prepareFxInitTranscription(TAppSrvClient& client, std::string_view user, std::string_view dataBox,
                                    std::string_view year);

// Success: field 1 the working year (4 digits), field 2 the zip archive.
Verdict judgeFxInitAnalysis(TMWBuffer& answer, std::string& year, std::string& archive);
// Success: field 2 the zip archive.
Verdict judgeFxInitTranscription(TMWBuffer& answer, std::string& archive);

}  // namespace exchange::requests
