/*
 * Wraps the TQuelvoraFormX window as a COM control object: it owns the form, holds a module lock
 * while alive, and answers QueryInterface for its dual interface, connection points, error info,
 * class info and embedding. Invoke looks each DISPID up in the type library's IQuelvoraFormX
 * description and routes it to the typed get_/put_ methods by the property's VARIANT type. Each
 * property body runs inside guarded, which turns a thrown exception into a thread error object and
 * DISP_E_EXCEPTION, and most puts go through putStandard, which asks the property-notify sinks
 * first and tells them afterwards. The form reports its events through eventHook, and fireEvent
 * passes them to the event sinks.
 */
#include "analysis/control/quelvora_form_x_impl.h"

#include "analysis/control/control_module.h"
#include "analysis/control/quelvora_form_x.h"
#include "platform/com/font_disp.h"
#include "platform/text/gb2312.h"

#include <QLineEdit>
#include <QPalette>

#include <stdexcept>

namespace quelvora {

using namespace com;

namespace {

// The form's GB2312 bytes are decoded and handed out as UTF-16 text.
BSTR toBstr(const std::string& gb) { return text::decode(gb).toStdU16String(); }

// A text put through the interface, as the form's single-byte text.
std::string fromBstr(const BSTR& s) {
  QString bad;
  // bad receives the character GB2312 cannot hold; the thrown message becomes the error
  // description through guarded.
  const auto gb = text::encode(QString::fromStdU16String(s), &bad);
  if (!gb) throw std::runtime_error(QString::fromUtf8("字符“%1”不能使用").arg(bad).toStdString());
  return *gb;
}

VARIANT_BOOL vb(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// The form takes over the attributes of an OLE font.
void applyFont(QWidget& form, const FontAttributes& a) {
  // Starting from the form's own font keeps every attribute the OLE font does not carry.
  QFont font = form.font();
  font.setFamily(QString::fromStdU16String(a.name));
  // A size of zero or less leaves the current point size as it was.
  if (a.size > 0) font.setPointSize(a.size);
  font.setBold(a.bold);
  font.setItalic(a.italic);
  form.setFont(font);
}

}  // namespace

TQuelvoraFormXImpl::TQuelvoraFormXImpl()
    : events_(*static_cast<IQuelvoraFormX*>(this), *this, DIID_IQuelvoraFormXEvents, kEventSinkSlots),
      propertyNotify_(*static_cast<IQuelvoraFormX*>(this), *this, IID_IPropertyNotifySink) {
  // Paired with moduleUnlock in the destructor, so DllCanUnloadNow answers S_FALSE while any
  // control object lives.
  moduleLock();
  // The form starts without a parent; SetParentWindow places it in the container's window later.
  form_ = new TQuelvoraFormX;
  // The form's create handler has run; from here on its events reach the sinks.
  form_->eventHook = [this](int id) { fireEvent(id); };
}

TQuelvoraFormXImpl::~TQuelvoraFormXImpl() {
  // The form's destroy event still reaches the sinks.
  destroying_ = true;
  // form_ is a QPointer, so it is already null when the container deleted the window with its
  // parent; only a live form is deleted here.
  if (form_) delete form_.data();
  // The sinks are dropped only after the form's destroy event has reached them.
  events_.clear();
  propertyNotify_.clear();
  moduleUnlock();
}

// Callers run inside guarded, so this message reaches the container as the error description.
TQuelvoraFormX& TQuelvoraFormXImpl::theForm() {
  if (!form_) throw std::runtime_error("the control's window is gone");
  return *form_;
}

HRESULT TQuelvoraFormXImpl::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // IUnknown, IDispatch and the dual interface share one pointer, which keeps the object's
  // identity the same for every query.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IQuelvoraFormX)
    *out = static_cast<IQuelvoraFormX*>(this);
  else if (iid == IID_IConnectionPointContainer)
    *out = static_cast<IConnectionPointContainer*>(this);
  else if (iid == IID_ISupportErrorInfo)
    *out = static_cast<ISupportErrorInfo*>(this);
  else if (iid == IID_IProvideClassInfo || iid == IID_IProvideClassInfo2)
    *out = static_cast<IProvideClassInfo2*>(this);
  else if (iid == IID_IEmbeddedControl)
    *out = static_cast<IEmbeddedControl*>(this);
  else
    return E_NOINTERFACE;
  // The reference handed out through out is the caller's to release.
  AddRef();
  return S_OK;
}

std::uint32_t TQuelvoraFormXImpl::AddRef() { return ++refs_; }

std::uint32_t TQuelvoraFormXImpl::Release() {
  // The count is read before a possible delete, so the return never touches a freed object.
  const std::uint32_t n = --refs_;
  if (n == 0) delete this;
  return n;
}

// --- Errors and events -------------------------------------------------------

template <typename F>
HRESULT TQuelvoraFormXImpl::guarded(F&& f) {
  std::string message;
  try {
    // A normal return passes f's result through unchanged, S_FALSE included.
    return f();
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  // A non-standard exception leaves the description empty; the source is always the ProgID.
  SetErrorInfo(0, CreateErrorInfo(IID_IQuelvoraFormX, QString::fromLatin1(kProgID).toStdU16String(),
                                  QString::fromUtf8(message.c_str()).toStdU16String())
                      .get());
  return DISP_E_EXCEPTION;
}

template <typename F>
HRESULT TQuelvoraFormXImpl::putStandard(DISPID id, F&& set) {
  return guarded([&]() -> HRESULT {
    bool vetoed = false;
    // The first sink answering S_FALSE vetoes; the sinks after it are not asked.
    propertyNotify_.forEach([&](IUnknown& s) {
      if (!vetoed && static_cast<IPropertyNotifySink&>(s).OnRequestEdit(id) == S_FALSE) vetoed = true;
    });
    // A vetoed put changes nothing and sends no OnChanged.
    if (vetoed) return S_FALSE;
    set(theForm());
    // A setter that throws skips this, so sinks hear only of changes that took place.
    propertyNotify_.forEach([&](IUnknown& s) { static_cast<IPropertyNotifySink&>(s).OnChanged(id); });
    return S_OK;
  });
}

void TQuelvoraFormXImpl::fireEvent(DISPID id) {
  // The object stays alive while its sinks are called (unless it is
  // already going away).
  ComPtr<IQuelvoraFormX> self(destroying_ ? nullptr : this);
  events_.forEach([&](IUnknown& s) {
    DispParams none;
    // Each event is a method call with no arguments and no result.
    static_cast<IDispatch&>(s).Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, none, nullptr, nullptr,
                                      nullptr);
  });
}

HRESULT TQuelvoraFormXImpl::InterfaceSupportsErrorInfo(const IID& iid) {
  // Only the dual interface supplies error objects.
  return iid == IID_IQuelvoraFormX ? S_OK : S_FALSE;
}

HRESULT TQuelvoraFormXImpl::FindConnectionPoint(const IID& iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ConnectionPoint* p = iid == DIID_IQuelvoraFormXEvents ? &events_
                       : iid == IID_IPropertyNotifySink ? &propertyNotify_
                                                        : nullptr;
  if (!p) return CONNECT_E_NOCONNECTION;
  // The caller owns the returned reference to the connection point.
  p->AddRef();
  *out = p;
  return S_OK;
}

HRESULT TQuelvoraFormXImpl::GetClassInfo(const TypeLibDesc** info) {
  if (!info) return E_POINTER;
  *info = &quelvoraTypeLib();
  return S_OK;
}

HRESULT TQuelvoraFormXImpl::GetGUID(std::uint32_t kind, GUID* guid) {
  if (!guid) return E_POINTER;
  // Only the default source kind is answered; it names the event interface.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *guid = DIID_IQuelvoraFormXEvents;
  return S_OK;
}

HRESULT TQuelvoraFormXImpl::SetParentWindow(void* parent) {
  return guarded([&] {
    TQuelvoraFormX& f = theForm();
    // Qt hides a widget when its parent changes, so it is shown again afterwards.
    f.setParent(static_cast<QWidget*>(parent));
    f.show();
    return S_OK;
  });
}

HRESULT TQuelvoraFormXImpl::GetWindow(void** window) {
  if (!window) return E_POINTER;
  *window = form_.data();
  // With the form gone, window is null and the answer is E_FAIL.
  return form_ ? S_OK : E_FAIL;
}

// --- IDispatch -----------------------------------------------------------------

HRESULT TQuelvoraFormXImpl::GetTypeInfoCount(std::uint32_t* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT TQuelvoraFormXImpl::GetTypeInfo(std::uint32_t index, LCID, const InterfaceDesc** info) {
  if (!info) return E_POINTER;
  // The single type description sits at index 0.
  if (index != 0) return E_INVALIDARG;
  *info = quelvoraTypeLib().interface("IQuelvoraFormX");
  return S_OK;
}

HRESULT TQuelvoraFormXImpl::GetIDsOfNames(const IID&, const std::vector<BSTR>& names, LCID, DISPID* ids) {
  // Names resolve against the same interface description that Invoke uses.
  return idsOfNames(*quelvoraTypeLib().interface("IQuelvoraFormX"), names, ids);
}

HRESULT TQuelvoraFormXImpl::Invoke(DISPID id, const IID&, LCID, std::uint16_t flags, DispParams& params,
                                   Variant* result, ExcepInfo* excep, std::uint32_t*) {
  // An id without a property in the description is refused before any flag is looked at.
  const PropertyDesc* p = quelvoraTypeLib().interface("IQuelvoraFormX")->property(id);
  if (!p) return DISP_E_MEMBERNOTFOUND;
  HRESULT h = S_OK;
  // The get test comes first, so a call flagged for both get and put reads.
  if (flags & DISPATCH_PROPERTYGET) {
    if (!result) return E_POINTER;
    VARIANT_BOOL b = 0;
    std::int32_t n = 0;
    BSTR s;
    switch (p->type) {
      case VT_BOOL:
        // Within a type the id selects the getter, and the last alternative takes every other id:
        // a VT_BOOL id not listed reads Enabled.
        h = id == DISPID_Visible      ? get_Visible(&b)
            : id == DISPID_AutoScroll ? get_AutoScroll(&b)
            : id == DISPID_KeyPreview ? get_KeyPreview(&b)
            : id == DISPID_Scaled     ? get_Scaled(&b)
            : id == DISPID_Active     ? get_Active(&b)
            : id == DISPID_DropTarget ? get_DropTarget(&b)
                                      : get_Enabled(&b);
        *result = Variant::fromBool(b != 0);
        break;
      case VT_BSTR:
        h = id == DISPID_Caption    ? get_Caption(&s)
            : id == DISPID_HelpFile ? get_HelpFile(&s)
            : id == DISPID_IPAddr   ? get_IPAddr(&s)
            : id == DISPID_MailAddr ? get_MailAddr(&s)
                                    : get_m_UserName(&s);
        *result = Variant::fromString(s);
        break;
      case VT_DISPATCH: {
        IDispatch* font = nullptr;
        h = get_Font(&font);
        *result = Variant::fromDispatch(font);
        // get_Font hands out a detached reference, which is dropped here once the variant is made.
        if (font) font->Release();
        break;
      }
      case VT_I2: {
        std::int16_t c = 0;
        h = get_Cursor(&c);
        *result = Variant::fromI2(c);
        break;
      }
      case VT_UI4: {
        OLE_COLOR c = 0;
        h = get_Color(&c);
        *result = Variant::fromUI4(c);
        break;
      }
      default: {
        if (id == DISPID_AxBorderStyle) {
          TxActiveFormBorderStyle v{};
          h = get_AxBorderStyle(&v);
          n = v;
        } else if (id == DISPID_PrintScale) {
          TxPrintScale v{};
          h = get_PrintScale(&v);
          n = v;
        } else if (id == DISPID_WindowState) {
          TxWindowState v{};
          h = get_WindowState(&v);
          n = v;
        } else {
          // In this branch any id other than the three enumerations reads PixelsPerInch.
          h = get_PixelsPerInch(&n);
        }
        *result = Variant::fromI4(n);
      }
    }
  } else if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    // A property the description gives no put cannot be set through Invoke.
    if (!p->put) return DISP_E_MEMBERNOTFOUND;
    // A put takes exactly one argument.
    if (params.args.size() != 1) return DISP_E_BADPARAMCOUNT;
    const Variant& v = params.args[0];
    VARIANT_BOOL b = 0;
    std::int32_t n = 0;
    BSTR s;
    switch (p->type) {
      case VT_BOOL:
        if (!v.toBool(b)) return DISP_E_TYPEMISMATCH;
        h = id == DISPID_Visible      ? put_Visible(b)
            : id == DISPID_AutoScroll ? put_AutoScroll(b)
            : id == DISPID_KeyPreview ? put_KeyPreview(b)
            : id == DISPID_Scaled     ? put_Scaled(b)
            : id == DISPID_DropTarget ? put_DropTarget(b)
                                      : put_Enabled(b);
        break;
      case VT_BSTR:
        if (!v.toString(s)) return DISP_E_TYPEMISMATCH;
        h = id == DISPID_Caption    ? put_Caption(s)
            : id == DISPID_HelpFile ? put_HelpFile(s)
            : id == DISPID_IPAddr   ? put_IPAddr(s)
            : id == DISPID_MailAddr ? put_MailAddr(s)
                                    : put_m_UserName(s);
        break;
      case VT_DISPATCH: {
        ComPtr<IDispatch> font;
        // The value must be an object that answers IDispatch; anything else is a type mismatch.
        if (!v.unknown() || FAILED(v.unknown()->QueryInterface(IID_IDispatch, font.putVoid())))
          return DISP_E_TYPEMISMATCH;
        // Both routes end in put_Font, which copies the attributes and keeps no reference to the
        // object.
        h = (flags & DISPATCH_PROPERTYPUTREF) ? putref_Font(font.get()) : put_Font(font.get());
        break;
      }
      // Puts of the VT_I2 and VT_UI4 properties land here too: the value is read as a 32-bit
      // integer, then cast to the id's type, Cursor and Color included.
      default:
        if (!v.toI4(n)) return DISP_E_TYPEMISMATCH;
        h = id == DISPID_AxBorderStyle ? put_AxBorderStyle(static_cast<TxActiveFormBorderStyle>(n))
            : id == DISPID_PrintScale  ? put_PrintScale(static_cast<TxPrintScale>(n))
            : id == DISPID_WindowState ? put_WindowState(static_cast<TxWindowState>(n))
            : id == DISPID_Cursor      ? put_Cursor(static_cast<std::int16_t>(n))
            : id == DISPID_Color       ? put_Color(static_cast<OLE_COLOR>(n))
                                       : put_PixelsPerInch(n);
    }
  } else {
    return DISP_E_MEMBERNOTFOUND;
  }
  if (h == DISP_E_EXCEPTION && excep) {
    // The error object stays the thread's for the caller to take as well.
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) == S_OK) {
      // The caller's exception record gets the same source and description as the error object.
      info->GetSource(&excep->source);
      info->GetDescription(&excep->description);
      SetErrorInfo(0, info.get());
    }
    excep->scode = h;
  }
  return h;
}

// --- Properties -------------------------------------------------------------------

#define QV_GET(expr)                  \
  if (!value) return E_POINTER;       \
  return guarded([&] {                \
    *value = (expr);                  \
    return S_OK;                      \
  })

// QV_GET answers E_POINTER for a null out pointer without touching the form; otherwise the
// expression runs inside guarded, so a missing form gives DISP_E_EXCEPTION.
HRESULT TQuelvoraFormXImpl::get_Visible(VARIANT_BOOL* value) { QV_GET(vb(theForm().isVisible())); }
HRESULT TQuelvoraFormXImpl::put_Visible(VARIANT_BOOL value) {
  return putStandard(DISPID_Visible, [&](TQuelvoraFormX& f) { f.setVisible(value != 0); });
}
HRESULT TQuelvoraFormXImpl::get_AutoScroll(VARIANT_BOOL* value) { QV_GET(vb(theForm().autoScroll)); }
HRESULT TQuelvoraFormXImpl::put_AutoScroll(VARIANT_BOOL value) {
  return putStandard(DISPID_AutoScroll, [&](TQuelvoraFormX& f) { f.autoScroll = value != 0; });
}
HRESULT TQuelvoraFormXImpl::get_AxBorderStyle(TxActiveFormBorderStyle* value) {
  QV_GET(static_cast<TxActiveFormBorderStyle>(theForm().axBorderStyle()));
}
HRESULT TQuelvoraFormXImpl::put_AxBorderStyle(TxActiveFormBorderStyle value) {
  return putStandard(DISPID_AxBorderStyle, [&](TQuelvoraFormX& f) { f.setAxBorderStyle(value); });
}
HRESULT TQuelvoraFormXImpl::get_Caption(BSTR* value) { QV_GET(theForm().windowTitle().toStdU16String()); }
HRESULT TQuelvoraFormXImpl::put_Caption(const BSTR& value) {
  return putStandard(DISPID_Caption, [&](TQuelvoraFormX& f) { f.setWindowTitle(text::decode(fromBstr(value))); });
}
HRESULT TQuelvoraFormXImpl::get_Color(OLE_COLOR* value) {
  QV_GET([&] {
    const QColor c = theForm().palette().color(QPalette::Window);
    // Red sits in the low byte: a window colour of red 0x12, green 0x34, blue 0x56 reads as
    // 0x563412.
    return static_cast<OLE_COLOR>(c.red() | (c.green() << 8) | (c.blue() << 16));
  }());
}
HRESULT TQuelvoraFormXImpl::put_Color(OLE_COLOR value) {
  return putStandard(DISPID_Color, [&](TQuelvoraFormX& f) {
    QPalette pal = f.palette();
    // The reverse packing: 0x563412 gives red 0x12, green 0x34, blue 0x56; the top byte is
    // ignored.
    pal.setColor(QPalette::Window, QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
    f.setPalette(pal);
    // Without an automatic fill the palette's Window colour would not be painted behind the form.
    f.setAutoFillBackground(true);
  });
}
HRESULT TQuelvoraFormXImpl::get_Font(IDispatch** value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  return guarded([&] {
    const QFont font = theForm().font();
    FontAttributes a;
    a.name = font.family().toStdU16String();
    // A font sized in pixels is converted as 96 pixels to 72 points: 16 pixels gives 12 points.
    a.size = font.pointSize() > 0 ? font.pointSize() : font.pixelSize() * 3 / 4;
    a.bold = font.bold();
    a.italic = font.italic();
    a.charset = 134;  // GB2312
    // Changes the container makes through the object reach the form while
    // it lives.
    QPointer<TQuelvoraFormX> form = form_;
    *value = createFontDisp(a, [form](const FontAttributes& changed) {
               // The QPointer copy turns null when the form is deleted, so a font object that
               // outlives the control applies nothing.
               if (form) applyFont(*form, changed);
             }).detach();
    return S_OK;
  });
}
HRESULT TQuelvoraFormXImpl::put_Font(IDispatch* value) {
  // A null font is refused before any sink is asked.
  if (!value) return E_POINTER;
  return putStandard(DISPID_Font, [&](TQuelvoraFormX& f) {
    FontAttributes a;
    // The throw becomes DISP_E_EXCEPTION, and the sinks get no OnChanged.
    if (!readFontDisp(*value, a)) throw std::runtime_error("not a font object");
    applyFont(f, a);
  });
}
HRESULT TQuelvoraFormXImpl::putref_Font(IDispatch* value) { return put_Font(value); }
HRESULT TQuelvoraFormXImpl::get_KeyPreview(VARIANT_BOOL* value) { QV_GET(vb(theForm().keyPreview)); }
HRESULT TQuelvoraFormXImpl::put_KeyPreview(VARIANT_BOOL value) {
  return putStandard(DISPID_KeyPreview, [&](TQuelvoraFormX& f) { f.keyPreview = value != 0; });
}
HRESULT TQuelvoraFormXImpl::get_PixelsPerInch(std::int32_t* value) { QV_GET(theForm().pixelsPerInch); }
HRESULT TQuelvoraFormXImpl::put_PixelsPerInch(std::int32_t value) {
  return putStandard(DISPID_PixelsPerInch, [&](TQuelvoraFormX& f) { f.pixelsPerInch = value; });
}
HRESULT TQuelvoraFormXImpl::get_PrintScale(TxPrintScale* value) {
  QV_GET(static_cast<TxPrintScale>(theForm().printScale));
}
HRESULT TQuelvoraFormXImpl::put_PrintScale(TxPrintScale value) {
  return putStandard(DISPID_PrintScale, [&](TQuelvoraFormX& f) { f.printScale = value; });
}
HRESULT TQuelvoraFormXImpl::get_Scaled(VARIANT_BOOL* value) { QV_GET(vb(theForm().scaled)); }
HRESULT TQuelvoraFormXImpl::put_Scaled(VARIANT_BOOL value) {
  return putStandard(DISPID_Scaled, [&](TQuelvoraFormX& f) { f.scaled = value != 0; });
}
HRESULT TQuelvoraFormXImpl::get_Active(VARIANT_BOOL* value) { QV_GET(vb(theForm().active())); }
HRESULT TQuelvoraFormXImpl::get_DropTarget(VARIANT_BOOL* value) { QV_GET(vb(theForm().acceptDrops())); }
HRESULT TQuelvoraFormXImpl::put_DropTarget(VARIANT_BOOL value) {
  return putStandard(DISPID_DropTarget, [&](TQuelvoraFormX& f) { f.setAcceptDrops(value != 0); });
}
HRESULT TQuelvoraFormXImpl::get_HelpFile(BSTR* value) { QV_GET(toBstr(theForm().helpFile)); }
HRESULT TQuelvoraFormXImpl::put_HelpFile(const BSTR& value) {
  // A character outside GB2312 throws before the store, so the help file stays as it was.
  return putStandard(DISPID_HelpFile, [&](TQuelvoraFormX& f) { f.helpFile = fromBstr(value); });
}
HRESULT TQuelvoraFormXImpl::get_WindowState(TxWindowState* value) {
  QV_GET(static_cast<TxWindowState>(theForm().windowStateValue));
}
HRESULT TQuelvoraFormXImpl::put_WindowState(TxWindowState value) {
  return putStandard(DISPID_WindowState, [&](TQuelvoraFormX& f) { f.windowStateValue = value; });
}
HRESULT TQuelvoraFormXImpl::get_Enabled(VARIANT_BOOL* value) { QV_GET(vb(theForm().isEnabled())); }
HRESULT TQuelvoraFormXImpl::put_Enabled(VARIANT_BOOL value) {
  return putStandard(DISPID_Enabled, [&](TQuelvoraFormX& f) { f.setEnabled(value != 0); });
}
HRESULT TQuelvoraFormXImpl::get_Cursor(std::int16_t* value) { QV_GET(theForm().cursorValue); }
HRESULT TQuelvoraFormXImpl::put_Cursor(std::int16_t value) {
  return putStandard(DISPID_Cursor, [&](TQuelvoraFormX& f) { f.cursorValue = value; });
}

// The three log-on texts: stored, written into their edit, no negotiation.
HRESULT TQuelvoraFormXImpl::putEditText(const BSTR& value, std::string& field, QLineEdit* edit) {
  return guarded([&] {
    // The text is encoded first, so an unusable character leaves both the edit and the stored
    // field untouched.
    std::string gb = fromBstr(value);
    // QLineEdit cuts text to its maximum length: a 12-character user name shows its first 9 in
    // UserEdit while userNameText keeps all 12.
    edit->setText(text::decode(gb));
    field = std::move(gb);
    return S_OK;
  });
}

// The get reads the edit: what the operator typed last, or the last put.
HRESULT TQuelvoraFormXImpl::get_IPAddr(BSTR* value) { QV_GET(theForm().HTTPEdit->text().toStdU16String()); }
HRESULT TQuelvoraFormXImpl::put_IPAddr(const BSTR& value) {
  // The outer guarded catches a missing form, since theForm is evaluated for the arguments before
  // putEditText's own guard.
  return guarded([&] { return putEditText(value, theForm().ipAddrText, theForm().HTTPEdit); });
}
// MailAddr reads and writes the data box edit.
HRESULT TQuelvoraFormXImpl::get_MailAddr(BSTR* value) { QV_GET(theForm().DataBoxEdit->text().toStdU16String()); }
HRESULT TQuelvoraFormXImpl::put_MailAddr(const BSTR& value) {
  return guarded([&] { return putEditText(value, theForm().mailAddrText, theForm().DataBoxEdit); });
}
// m_UserName reads the user edit, so it reports what was typed there last.
HRESULT TQuelvoraFormXImpl::get_m_UserName(BSTR* value) { QV_GET(theForm().UserEdit->text().toStdU16String()); }
HRESULT TQuelvoraFormXImpl::put_m_UserName(const BSTR& value) {
  return guarded([&] { return putEditText(value, theForm().userNameText, theForm().UserEdit); });
}

#undef QV_GET

}  // namespace quelvora
