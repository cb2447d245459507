#pragma once
// The receive window for a kind of package, as the mailbox picks it from a
// package's upload kind text: 0 the standard window (综合汇总数据), 1 the base
// direct-report receiver (基层数据直报), 2 the comprehensive one (综合数据直报).
#include "exchange/receive/unpack_report_form.h"

#include <memory>

namespace receive {

// A new window of the kind index, not yet initialised; null for any other index.
std::unique_ptr<TUnpackReportForm> makeReceiveWindow(int kind, QWidget* owner = nullptr);

}  // namespace receive
