#pragma once
// Error information: the text that travels beside a failed HRESULT. An
// object that supports it (ISupportErrorInfo) sets the thread's error object
// before it returns the failure; the caller takes it with GetErrorInfo.
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace com {

struct IErrorInfo : IUnknown {
  virtual HRESULT GetGUID(GUID* iid) = 0;
  virtual HRESULT GetSource(BSTR* source) = 0;
  virtual HRESULT GetDescription(BSTR* description) = 0;

 protected:
  ~IErrorInfo() = default;
};

struct ISupportErrorInfo : IUnknown {
  virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

// A new error object.
ComPtr<IErrorInfo> CreateErrorInfo(const IID& iid, BSTR source, BSTR description);
// Makes info (may be null) the calling thread's error object.
HRESULT SetErrorInfo(std::uint32_t reserved, IErrorInfo* info);
// Hands over the thread's error object and clears it; S_FALSE (and null)
// when there is none.
HRESULT GetErrorInfo(std::uint32_t reserved, IErrorInfo** info);

}  // namespace com
