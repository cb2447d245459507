/*
 * Builds a font object that serves five font attributes through IDispatch from a fixed
 * description, and reads the same attributes back out of any IDispatch. Invoke looks up the DISPID
 * in the description and answers a get from its own copy of the attributes. A put goes through
 * put, which converts the argument to the attribute's type; after a successful put, the change
 * callback receives the whole new attribute set. readFontDisp issues five property gets and fills
 * its output only when every one of them converts.
 */
#include "platform/com/font_disp.h"

namespace com {

namespace {

const InterfaceDesc& fontDesc() {
  // Built once on first use and shared by every font object; GetTypeInfo hands out its address,
  // which stays valid for the life of the program.
  static const InterfaceDesc d{
      "IFontDisp",
      IID_IFontDisp,
      "OLE font",
      TYPEFLAG_FDISPATCHABLE,
      {{"Name", DISPID_FONT_NAME, VT_BSTR, "BSTR"},
       {"Size", DISPID_FONT_SIZE, VT_I4, "long"},
       {"Bold", DISPID_FONT_BOLD, VT_BOOL, "VARIANT_BOOL"},
       {"Italic", DISPID_FONT_ITALIC, VT_BOOL, "VARIANT_BOOL"},
       {"Charset", DISPID_FONT_CHARSET, VT_I2, "short"}},
      {}};
  return d;
}

class FontObject final : public RefCounted<IDispatch> {
 public:
  FontObject(const FontAttributes& a, std::function<void(const FontAttributes&)> onChanged)
      : a_(a), onChanged_(std::move(onChanged)) {}

  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IFontDisp) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  HRESULT GetTypeInfoCount(std::uint32_t* n) override {
    if (!n) return E_POINTER;
    *n = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(std::uint32_t, LCID, const InterfaceDesc** info) override {
    if (!info) return E_POINTER;
    *info = &fontDesc();
    return S_OK;
  }
  HRESULT GetIDsOfNames(const IID&, const std::vector<BSTR>& names, LCID, DISPID* ids) override {
    return idsOfNames(fontDesc(), names, ids);
  }
  HRESULT Invoke(DISPID id, const IID&, LCID, std::uint16_t flags, DispParams& params, Variant* result,
                 ExcepInfo*, std::uint32_t*) override {
    // Unknown DISPIDs are rejected here, so the default branches below only ever see
    // DISPID_FONT_CHARSET.
    if (!fontDesc().property(id)) return DISP_E_MEMBERNOTFOUND;
    // A get wins when the flags ask for both a get and a put.
    if (flags & DISPATCH_PROPERTYGET) {
      if (!result) return E_POINTER;
      switch (id) {
        case DISPID_FONT_NAME: *result = Variant::fromString(a_.name); break;
        case DISPID_FONT_SIZE: *result = Variant::fromI4(a_.size); break;
        case DISPID_FONT_BOLD: *result = Variant::fromBool(a_.bold); break;
        case DISPID_FONT_ITALIC: *result = Variant::fromBool(a_.italic); break;
        default: *result = Variant::fromI2(a_.charset); break;
      }
      return S_OK;
    }
    // A method call or a put by reference ends here, since only a plain property put reaches put.
    if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
    if (params.args.size() != 1) return DISP_E_BADPARAMCOUNT;
    const HRESULT h = put(id, params.args[0]);
    // The callback runs only on success; a type mismatch leaves the attributes as they were and
    // does not call it.
    if (h == S_OK && onChanged_) onChanged_(a_);
    return h;
  }

 private:
  HRESULT put(DISPID id, const Variant& v) {
    std::int32_t n = 0;
    VARIANT_BOOL b = 0;
    switch (id) {
      case DISPID_FONT_NAME: return v.toString(a_.name) ? S_OK : DISP_E_TYPEMISMATCH;
      case DISPID_FONT_SIZE:
        if (!v.toI4(n)) return DISP_E_TYPEMISMATCH;
        a_.size = n;
        return S_OK;
      case DISPID_FONT_BOLD:
      case DISPID_FONT_ITALIC:
        if (!v.toBool(b)) return DISP_E_TYPEMISMATCH;
        (id == DISPID_FONT_BOLD ? a_.bold : a_.italic) = b != 0;
        return S_OK;
      default:
        if (!v.toI4(n)) return DISP_E_TYPEMISMATCH;
        a_.charset = static_cast<std::int16_t>(n);
        return S_OK;
    }
  }

  ~FontObject() = default;
  FontAttributes a_;
  std::function<void(const FontAttributes&)> onChanged_;
};

}  // namespace

ComPtr<IDispatch> createFontDisp(const FontAttributes& attributes,
                                 std::function<void(const FontAttributes&)> onChanged) {
  return ComPtr<IDispatch>(new FontObject(attributes, std::move(onChanged)));
}

bool readFontDisp(IDispatch& font, FontAttributes& out) {
  Variant v;
  std::int32_t n = 0;
  VARIANT_BOOL b = 0;
  // Values collect in a local set and reach out only after all five reads succeed, so a failure
  // leaves out as it was.
  FontAttributes a;
  if (FAILED(getProperty(font, DISPID_FONT_NAME, v)) || !v.toString(a.name)) return false;
  if (FAILED(getProperty(font, DISPID_FONT_SIZE, v)) || !v.toI4(n)) return false;
  a.size = n;
  if (FAILED(getProperty(font, DISPID_FONT_BOLD, v)) || !v.toBool(b)) return false;
  a.bold = b != 0;
  if (FAILED(getProperty(font, DISPID_FONT_ITALIC, v)) || !v.toBool(b)) return false;
  a.italic = b != 0;
  // Charset is read through toI4 and narrowed to short, the same way put stores it.
  if (FAILED(getProperty(font, DISPID_FONT_CHARSET, v)) || !v.toI4(n)) return false;
  a.charset = static_cast<std::int16_t>(n);
  out = std::move(a);
  return true;
}

}  // namespace com
