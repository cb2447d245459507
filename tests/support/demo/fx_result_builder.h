#pragma once
// The stand-in server's answer to REMOTEGETFXDATA, computed from the demo
// installation's data: one value per column item (a cell or supplementary
// item of a source table and period, summed over the units of a row), rows
// by the row conditions or one per unit, and a total row first when the
// table's HAVETOTAL is "1". The result table has the layout the control
// reads: SA01, the row name, LN, isDetail, then one numeric field per item.
#include "exchange/buffer/mw_buffer.h"

#include <QByteArray>

#include <string>

namespace testsupport {

// The answer line to a REMOTEGETFXDATA request (the request buffer on its
// first record) over the year directory yearDir (ending in "/"): status "1"
// with the result table, or "0" with the reason.
QByteArray remoteGetFxDataAnswer(const std::string& yearDir, exchange::TMWBuffer& request);

}  // namespace testsupport
