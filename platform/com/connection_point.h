#pragma once
// Connection points: how an object calls back into its container. A
// container of connection points hands out one point per outgoing
// interface; a sink is connected with Advise and gets a cookie for Unadvise.
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace com {

struct IConnectionPointContainer;

struct IConnectionPoint : IUnknown {
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
  virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

struct IPropertyNotifySink : IUnknown {
  virtual HRESULT OnChanged(DISPID id) = 0;
  // S_FALSE vetoes the change.
  virtual HRESULT OnRequestEdit(DISPID id) = 0;

 protected:
  ~IPropertyNotifySink() = default;
};

// One connection point owned by an object: its reference count is the
// owner's. A point with a limit keeps a fixed table of that many slots (a
// freed slot is reused, calls go in slot order); without one the list grows.
class ConnectionPoint final : public IConnectionPoint {
 public:
  ConnectionPoint(IUnknown& owner, IConnectionPointContainer& container, const IID& iid, std::size_t limit = 0);
  ~ConnectionPoint();
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
  // The sink is asked for the point's interface and held through it:
  // CONNECT_E_CANNOTCONNECT when it has none, CONNECT_E_ADVISELIMIT when
  // every slot is taken.
  HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override;
  HRESULT Unadvise(std::uint32_t cookie) override;

  const IID& iid() const { return iid_; }
  // Every connected sink (as the point's interface) in slot order; a sink
  // that disconnects during the walk is not called after that.
  void forEach(const std::function<void(IUnknown&)>& call);
  std::size_t count() const;
  // Drops every sink (the owner going away).
  void clear();

 private:
  IUnknown& owner_;
  IConnectionPointContainer& container_;
  IID iid_;
  std::size_t limit_;
  std::vector<ComPtr<IUnknown>> sinks_;  // index + 1 is the cookie
};

}  // namespace com
