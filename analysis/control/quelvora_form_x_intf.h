/*
 * A pure abstract interface: every method returns an HRESULT, and each getter writes its value
 * through the out pointer. Active has a getter and no setter. Font alone has both put and putref.
 * The protected destructor means a holder of this interface cannot delete the object through it;
 * TQuelvoraFormXImpl implements every method here.
 */
#pragma once
// IQuelvoraFormX: the control's dual interface. After the seven IDispatch
// methods come the property methods, get before put (before putref for
// Font), in the order of the type description.
#include "analysis/control/quelvora_type_library.h"
#include "platform/com/dispatch.h"

namespace quelvora {

using com::BSTR;
using com::HRESULT;
using com::OLE_COLOR;
using com::VARIANT_BOOL;

// Each parameter type follows the type description's entry: VARIANT_BOOL for VT_BOOL, std::int32_t
// and the Tx enums for VT_I4, std::int16_t for VT_I2, BSTR for VT_BSTR.
struct IQuelvoraFormX : com::IDispatch {
  virtual HRESULT get_Visible(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Visible(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AutoScroll(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_AutoScroll(VARIANT_BOOL value) = 0;
  virtual HRESULT get_AxBorderStyle(TxActiveFormBorderStyle* value) = 0;
  virtual HRESULT put_AxBorderStyle(TxActiveFormBorderStyle value) = 0;
  virtual HRESULT get_Caption(BSTR* value) = 0;
  virtual HRESULT put_Caption(const BSTR& value) = 0;
  virtual HRESULT get_Color(OLE_COLOR* value) = 0;
  virtual HRESULT put_Color(OLE_COLOR value) = 0;
  virtual HRESULT get_Font(com::IDispatch** value) = 0;
  virtual HRESULT put_Font(com::IDispatch* value) = 0;
  // In the usual COM sense, put assigns the value of the font object and putref assigns the
  // reference itself; both take the same IDispatch pointer.
  virtual HRESULT putref_Font(com::IDispatch* value) = 0;
  virtual HRESULT get_KeyPreview(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_KeyPreview(VARIANT_BOOL value) = 0;
  virtual HRESULT get_PixelsPerInch(std::int32_t* value) = 0;
  virtual HRESULT put_PixelsPerInch(std::int32_t value) = 0;
  virtual HRESULT get_PrintScale(TxPrintScale* value) = 0;
  virtual HRESULT put_PrintScale(TxPrintScale value) = 0;
  virtual HRESULT get_Scaled(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Scaled(VARIANT_BOOL value) = 0;
  // Read-only: the type description lists Active with the flags true, false, while Font's entry
  // lists three trues for get, put and putref.
  virtual HRESULT get_Active(VARIANT_BOOL* value) = 0;
  virtual HRESULT get_DropTarget(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_DropTarget(VARIANT_BOOL value) = 0;
  virtual HRESULT get_HelpFile(BSTR* value) = 0;
  virtual HRESULT put_HelpFile(const BSTR& value) = 0;
  virtual HRESULT get_WindowState(TxWindowState* value) = 0;
  virtual HRESULT put_WindowState(TxWindowState value) = 0;
  virtual HRESULT get_Enabled(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_Enabled(VARIANT_BOOL value) = 0;
  virtual HRESULT get_Cursor(std::int16_t* value) = 0;
  virtual HRESULT put_Cursor(std::int16_t value) = 0;
  virtual HRESULT get_IPAddr(BSTR* value) = 0;
  virtual HRESULT put_IPAddr(const BSTR& value) = 0;
  virtual HRESULT get_MailAddr(BSTR* value) = 0;
  virtual HRESULT put_MailAddr(const BSTR& value) = 0;
  virtual HRESULT get_m_UserName(BSTR* value) = 0;
  virtual HRESULT put_m_UserName(const BSTR& value) = 0;

 protected:
  // Being protected and non-virtual, this destructor forbids delete through an IQuelvoraFormX
  // pointer; the object's lifetime goes through Release.
  ~IQuelvoraFormX() = default;
};

}  // namespace quelvora
