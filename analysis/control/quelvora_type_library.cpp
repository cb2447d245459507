/*
 * Defines the control's identifiers and builds its type description. The description is built
 * once, on the first call to quelvoraTypeLib, and every later call returns that same object.
 * Registration reads the coclass help, the version text and the library id from it. The property
 * DISPIDs and event DISPIDs come from the enums in the header, so the tables stay aligned with
 * IQuelvoraFormX.
 */
#include "analysis/control/quelvora_type_library.h"

namespace quelvora {

using namespace com;

// One family of identifiers: they differ in the first group only.
namespace {
// The d1 values in use run from 0x7D3A1000 to 0x7D3A1007: library, interface, events, class, then
// the four enumerations.
constexpr GUID family(std::uint32_t d1) { return GUID{d1, 0x51A7, 0x4C3E, {0x8F, 0x0D, 0x62, 0xB4, 0x1E, 0x97, 0xC0, 0x5A}}; }
}  // namespace

// family is constexpr, so these constants are constant-initialized. quelvoraTypeLib can read them
// without depending on the order of static initialization.
const GUID LIBID_QuelvoraFormProj = family(0x7D3A1000);
const IID IID_IQuelvoraFormX = family(0x7D3A1001);
const IID DIID_IQuelvoraFormXEvents = family(0x7D3A1002);
const CLSID CLSID_QuelvoraFormX = family(0x7D3A1003);

const TypeLibDesc& quelvoraTypeLib() {
  // A function-local static: the lambda runs only on the first call, and C++ makes that
  // initialization thread-safe.
  static const TypeLibDesc lib = [] {
    TypeLibDesc l;
    l.name = "QuelvoraFormProj";
    l.libid = LIBID_QuelvoraFormProj;
    l.major = 1;
    l.minor = 0;
    l.lcid = 0x409;
    l.help = "QuelvoraFormProj Library";
    l.flags = LIBFLAG_FCONTROL;
    l.imports = {"stdole2"};
    // Marked dual, OLE automation and dispatchable, so clients can bind through the vtable or
    // through Invoke.
    InterfaceDesc x{"IQuelvoraFormX", IID_IQuelvoraFormX, "Dispatch interface for QuelvoraFormX Control",
                    TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE, {}, {}};
    // Entries without trailing flags keep the defaults. Font lists three trues, matching get, put
    // and putref, and Active lists true, false, matching its lone getter.
    x.properties = {
        {"Visible", DISPID_Visible, VT_BOOL, "VARIANT_BOOL"},
        {"AutoScroll", DISPID_AutoScroll, VT_BOOL, "VARIANT_BOOL"},
        {"AxBorderStyle", DISPID_AxBorderStyle, VT_I4, "TxActiveFormBorderStyle"},
        {"Caption", DISPID_Caption, VT_BSTR, "BSTR"},
        {"Color", DISPID_Color, VT_UI4, "OLE_COLOR"},
        {"Font", DISPID_Font, VT_DISPATCH, "IFontDisp*", true, true, true},
        {"KeyPreview", DISPID_KeyPreview, VT_BOOL, "VARIANT_BOOL"},
        {"PixelsPerInch", DISPID_PixelsPerInch, VT_I4, "long"},
        {"PrintScale", DISPID_PrintScale, VT_I4, "TxPrintScale"},
        {"Scaled", DISPID_Scaled, VT_BOOL, "VARIANT_BOOL"},
        {"Active", DISPID_Active, VT_BOOL, "VARIANT_BOOL", true, false},
        {"DropTarget", DISPID_DropTarget, VT_BOOL, "VARIANT_BOOL"},
        {"HelpFile", DISPID_HelpFile, VT_BSTR, "BSTR"},
        {"WindowState", DISPID_WindowState, VT_I4, "TxWindowState"},
        {"Enabled", DISPID_Enabled, VT_BOOL, "VARIANT_BOOL"},
        {"Cursor", DISPID_Cursor, VT_I2, "short"},
        {"IPAddr", DISPID_IPAddr, VT_BSTR, "BSTR"},
        {"MailAddr", DISPID_MailAddr, VT_BSTR, "BSTR"},
        {"m_UserName", DISPID_m_UserName, VT_BSTR, "BSTR"},
    };
    // Only dispatchable, not dual: sinks receive these events through Invoke by DISPID.
    InterfaceDesc ev{"IQuelvoraFormXEvents", DIID_IQuelvoraFormXEvents, "Events interface for QuelvoraFormX Control",
                     TYPEFLAG_FDISPATCHABLE, {}, {}};
    // OnPaint takes DISPID 15, not 7; the numbers come from the header's enum.
    ev.methods = {{"OnActivate", DISPID_OnActivate}, {"OnClick", DISPID_OnClick},
                  {"OnCreate", DISPID_OnCreate},     {"OnDblClick", DISPID_OnDblClick},
                  {"OnDestroy", DISPID_OnDestroy},   {"OnDeactivate", DISPID_OnDeactivate},
                  {"OnPaint", DISPID_OnPaint}};
    l.interfaces = {x, ev};
    // The coclass names both interfaces by their name strings, so these must match the names given
    // to x and ev.
    l.coclass = {"QuelvoraFormX", CLSID_QuelvoraFormX, "QuelvoraFormX Control",
                 TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL, "IQuelvoraFormX", "IQuelvoraFormXEvents"};
    // Each enumeration gets its own GUID from the same family, at 0x7D3A1004 to 0x7D3A1007.
    l.enums = {
        {"TxActiveFormBorderStyle", family(0x7D3A1004),
         {{"afbNone", afbNone}, {"afbSingle", afbSingle}, {"afbSunken", afbSunken}, {"afbRaised", afbRaised}}},
        {"TxPrintScale", family(0x7D3A1005),
         {{"poNone", poNone}, {"poProportional", poProportional}, {"poPrintToFit", poPrintToFit}}},
        {"TxMouseButton", family(0x7D3A1006), {{"mbLeft", mbLeft}, {"mbRight", mbRight}, {"mbMiddle", mbMiddle}}},
        {"TxWindowState", family(0x7D3A1007),
         {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}}},
    };
    return l;
  }();
  return lib;
}

}  // namespace quelvora
