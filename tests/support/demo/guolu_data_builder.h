#pragma once
// The stand-in server's answer to GETGUOLUDATA, built from the demo
// installation's data: by unit, the chosen row of the table for every unit
// of the chosen period (a page of rows-per-page units per VMSELE record);
// by period, the chosen row for every period of the year (and the year's
// total first when asked), one VMSELE record per unit. VTTAL.DBF has the
// layout the control reads: MA01, the row label, LN, a spare field, then
// one numeric field per column of the table, named after the column.
#include "exchange/buffer/mw_buffer.h"

#include <QByteArray>

#include <string>

namespace testsupport {

// The answer line to a GETGUOLUDATA request (the request buffer on its
// first record) over the year directory yearDir (ending in "/"): status "1"
// with VTTAL.DBF and VMSELE.DBF, or "0" with the reason.
QByteArray getGuoluDataAnswer(const std::string& yearDir, exchange::TMWBuffer& request);

}  // namespace testsupport
