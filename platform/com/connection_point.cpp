/*
 * Implements one connection point whose sinks sit in a vector of held interface pointers; a slot's
 * index plus one is the cookie that Advise returns and Unadvise takes. AddRef and Release go to
 * the owner, so the point lives as long as the owning object does. With a limit the table is sized
 * once and freed slots are reused; without one Advise fills a freed slot first, else appends.
 */
#include "platform/com/connection_point.h"

namespace com {

ConnectionPoint::ConnectionPoint(IUnknown& owner, IConnectionPointContainer& container, const IID& iid,
                                 std::size_t limit)
    : owner_(owner), container_(container), iid_(iid), limit_(limit) {
  // A limited point starts with every slot empty, so Advise only fills slots and never grows the
  // table.
  if (limit_ > 0) sinks_.resize(limit_);
}

ConnectionPoint::~ConnectionPoint() = default;

HRESULT ConnectionPoint::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

std::uint32_t ConnectionPoint::AddRef() { return owner_.AddRef(); }
std::uint32_t ConnectionPoint::Release() { return owner_.Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  if (!out) return E_POINTER;
  container_.AddRef();
  *out = &container_;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, std::uint32_t* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  ComPtr<IUnknown> held;
  // The sink is held through the point's interface, so forEach hands callers that interface and
  // not the pointer Advise was given.
  if (FAILED(sink->QueryInterface(iid_, held.putVoid())) || !held) return CONNECT_E_CANNOTCONNECT;
  for (std::size_t i = 0; i < sinks_.size(); ++i) {
    if (!sinks_[i]) {
      sinks_[i] = std::move(held);
      *cookie = static_cast<std::uint32_t>(i + 1);
      return S_OK;
    }
  }
  // With limit 3 and cookies 1 to 3 all live, a fourth Advise stops here; an unlimited point
  // appends instead and returns the new size, here 4.
  if (limit_ > 0) return CONNECT_E_ADVISELIMIT;
  sinks_.push_back(std::move(held));
  *cookie = static_cast<std::uint32_t>(sinks_.size());
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie) {
  if (cookie == 0 || cookie > sinks_.size() || !sinks_[cookie - 1]) return CONNECT_E_NOCONNECTION;
  ComPtr<IUnknown> gone = std::move(sinks_[cookie - 1]);  // released after the slot is free
  sinks_[cookie - 1] = nullptr;
  return S_OK;
}

void ConnectionPoint::forEach(const std::function<void(IUnknown&)>& call) {
  for (std::size_t i = 0; i < sinks_.size(); ++i) {
    ComPtr<IUnknown> sink = sinks_[i];  // kept alive through the call
    if (sink) call(*sink.get());
  }
}

std::size_t ConnectionPoint::count() const {
  std::size_t n = 0;
  for (const auto& s : sinks_)
    if (s) ++n;
  return n;
}

void ConnectionPoint::clear() {
  // Swapping into a local empties sinks_ before any sink is released, so a release that reenters
  // the point finds no sinks; a limited table then gets its empty slots back.
  std::vector<ComPtr<IUnknown>> gone;
  gone.swap(sinks_);
  if (limit_ > 0) sinks_.resize(limit_);
}

}  // namespace com
