#pragma once
// TQuelvoraFormXImpl: the COM object of the control. A thin adapter over
// the control form: every property of IQuelvoraFormX reads or writes the
// form, every form event is passed to the connected event sinks. A change
// of a standard property is first offered to the property-notify sinks
// (any of them may veto it) and announced to them afterwards; the three
// text properties of the log-on edits are not. A failure inside a method
// becomes DISP_E_EXCEPTION with error information.
#include "analysis/control/quelvora_form_x.h"
#include "analysis/control/quelvora_form_x_intf.h"
#include "platform/com/class_info.h"
#include "platform/com/connection_point.h"
#include "platform/com/embedded_control.h"
#include "platform/com/error_info.h"

#include <QPointer>

#include <atomic>
#include <string>

namespace quelvora {

class TQuelvoraFormXImpl final : public IQuelvoraFormX,
                                  public com::IConnectionPointContainer,
                                  public com::ISupportErrorInfo,
                                  public com::IProvideClassInfo2,
                                  public com::IEmbeddedControl {
 public:
  static constexpr std::size_t kEventSinkSlots = 5;

  TQuelvoraFormXImpl();

  // The form (for the module's own tests and forms); null once the
  // container's window took it down.
  TQuelvoraFormX* form() const { return form_.data(); }

  // --- IUnknown
  com::HRESULT QueryInterface(const com::IID& iid, void** out) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;
  // --- IDispatch
  HRESULT GetTypeInfoCount(std::uint32_t* count) override;
  HRESULT GetTypeInfo(std::uint32_t index, com::LCID lcid, const com::InterfaceDesc** info) override;
  HRESULT GetIDsOfNames(const com::IID& iid, const std::vector<BSTR>& names, com::LCID lcid,
                        com::DISPID* ids) override;
  HRESULT Invoke(com::DISPID id, const com::IID& iid, com::LCID lcid, std::uint16_t flags, com::DispParams& params,
                 com::Variant* result, com::ExcepInfo* excep, std::uint32_t* argErr) override;
  // --- IQuelvoraFormX
  HRESULT get_Visible(VARIANT_BOOL* value) override;
  HRESULT put_Visible(VARIANT_BOOL value) override;
  HRESULT get_AutoScroll(VARIANT_BOOL* value) override;
  HRESULT put_AutoScroll(VARIANT_BOOL value) override;
  HRESULT get_AxBorderStyle(TxActiveFormBorderStyle* value) override;
  HRESULT put_AxBorderStyle(TxActiveFormBorderStyle value) override;
  HRESULT get_Caption(BSTR* value) override;
  HRESULT put_Caption(const BSTR& value) override;
  HRESULT get_Color(OLE_COLOR* value) override;
  HRESULT put_Color(OLE_COLOR value) override;
  HRESULT get_Font(com::IDispatch** value) override;
  HRESULT put_Font(com::IDispatch* value) override;
  HRESULT putref_Font(com::IDispatch* value) override;
  HRESULT get_KeyPreview(VARIANT_BOOL* value) override;
  HRESULT put_KeyPreview(VARIANT_BOOL value) override;
  HRESULT get_PixelsPerInch(std::int32_t* value) override;
  HRESULT put_PixelsPerInch(std::int32_t value) override;
  HRESULT get_PrintScale(TxPrintScale* value) override;
  HRESULT put_PrintScale(TxPrintScale value) override;
  HRESULT get_Scaled(VARIANT_BOOL* value) override;
  HRESULT put_Scaled(VARIANT_BOOL value) override;
  HRESULT get_Active(VARIANT_BOOL* value) override;
  HRESULT get_DropTarget(VARIANT_BOOL* value) override;
  HRESULT put_DropTarget(VARIANT_BOOL value) override;
  HRESULT get_HelpFile(BSTR* value) override;
  HRESULT put_HelpFile(const BSTR& value) override;
  HRESULT get_WindowState(TxWindowState* value) override;
  HRESULT put_WindowState(TxWindowState value) override;
  HRESULT get_Enabled(VARIANT_BOOL* value) override;
  HRESULT put_Enabled(VARIANT_BOOL value) override;
  HRESULT get_Cursor(std::int16_t* value) override;
  HRESULT put_Cursor(std::int16_t value) override;
  HRESULT get_IPAddr(BSTR* value) override;
  HRESULT put_IPAddr(const BSTR& value) override;
  HRESULT get_MailAddr(BSTR* value) override;
  HRESULT put_MailAddr(const BSTR& value) override;
  HRESULT get_m_UserName(BSTR* value) override;
  HRESULT put_m_UserName(const BSTR& value) override;
  // --- IConnectionPointContainer
  HRESULT FindConnectionPoint(const com::IID& iid, com::IConnectionPoint** out) override;
  // --- ISupportErrorInfo
  HRESULT InterfaceSupportsErrorInfo(const com::IID& iid) override;
  // --- IProvideClassInfo2
  HRESULT GetClassInfo(const com::TypeLibDesc** info) override;
  HRESULT GetGUID(std::uint32_t kind, com::GUID* guid) override;
  // --- IEmbeddedControl
  HRESULT SetParentWindow(void* parent) override;
  HRESULT GetWindow(void** window) override;

  // The registration operation of the class (register or unregister) in
  // the store at storePath, for the module at modulePath.
  static HRESULT UpdateRegistry(bool doRegister, const std::string& storePath, const std::string& modulePath);

 private:
  ~TQuelvoraFormXImpl();
  TQuelvoraFormX& theForm();
  void fireEvent(com::DISPID id);
  // Runs f; an exception becomes error information and DISP_E_EXCEPTION.
  template <typename F>
  HRESULT guarded(F&& f);
  // The change negotiation of a standard property around set().
  template <typename F>
  HRESULT putStandard(com::DISPID id, F&& set);
  HRESULT putEditText(const BSTR& value, std::string& field, class QLineEdit* edit);

  std::atomic<std::uint32_t> refs_{0};
  bool destroying_ = false;
  QPointer<TQuelvoraFormX> form_;
  com::ConnectionPoint events_;
  com::ConnectionPoint propertyNotify_;
};

}  // namespace quelvora
