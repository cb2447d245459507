/*
 * Keeps one error object per thread. CreateErrorInfo builds an object holding an interface ID, a
 * source and a description. SetErrorInfo stores a reference to such an object in a thread-local
 * slot, and GetErrorInfo moves that reference out to the caller and leaves the slot empty.
 */
#include "platform/com/error_info.h"

namespace com {

namespace {

class ErrorObject final : public RefCounted<IErrorInfo> {
 public:
  ErrorObject(const IID& iid, BSTR source, BSTR description)
      : iid_(iid), source_(std::move(source)), description_(std::move(description)) {}

  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IErrorInfo) {
      *out = static_cast<IErrorInfo*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  HRESULT GetGUID(GUID* iid) override {
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* s) override {
    if (!s) return E_POINTER;
    *s = source_;
    return S_OK;
  }
  HRESULT GetDescription(BSTR* d) override {
    if (!d) return E_POINTER;
    *d = description_;
    return S_OK;
  }

 private:
  ~ErrorObject() = default;
  IID iid_;
  BSTR source_;
  BSTR description_;
};

// Each thread has its own slot, so an error set on one thread is never seen by GetErrorInfo on
// another.
thread_local ComPtr<IErrorInfo> threadError;

}  // namespace

ComPtr<IErrorInfo> CreateErrorInfo(const IID& iid, BSTR source, BSTR description) {
  // The count starts at 0 in RefCounted, and the ComPtr constructor's AddRef takes it to 1.
  return ComPtr<IErrorInfo>(new ErrorObject(iid, std::move(source), std::move(description)));
}

HRESULT SetErrorInfo(std::uint32_t, IErrorInfo* info) {
  // The explicit ComPtr constructor takes its own reference, and the assignment drops any earlier
  // object; a null info clears the slot.
  threadError = ComPtr<IErrorInfo>(info);
  return S_OK;
}

HRESULT GetErrorInfo(std::uint32_t, IErrorInfo** info) {
  if (!info) return E_POINTER;
  *info = threadError.detach();
  return *info ? S_OK : S_FALSE;
}

}  // namespace com
