/*
 * Maps a kind index to a newly made window: 0, 1 and 2 give the three receive window classes,
 * returned through their common base.
 */
#include "exchange/receive/receive_windows.h"

#include "exchange/receive/unpack_direct.h"

namespace receive {

std::unique_ptr<TUnpackReportForm> makeReceiveWindow(int kind, QWidget* owner) {
  switch (kind) {
    case 0: return std::make_unique<TUnpackReportForm>(owner);
    case 1: return std::make_unique<TUnpackBase>(owner);
    case 2: return std::make_unique<TUnpackComp>(owner);
    default: return nullptr;
  }
}

}  // namespace receive
