#pragma once
// The type description of the control: library QuelvoraFormProj 1.0 with
// the dual interface IQuelvoraFormX, the event interface
// IQuelvoraFormXEvents, the coclass QuelvoraFormX and four enumerations.
#include "platform/com/type_description.h"

namespace quelvora {

extern const com::GUID LIBID_QuelvoraFormProj;
extern const com::IID IID_IQuelvoraFormX;
extern const com::IID DIID_IQuelvoraFormXEvents;
extern const com::CLSID CLSID_QuelvoraFormX;

inline constexpr const char* kProgID = "QuelvoraFormProj.QuelvoraFormX";

enum TxActiveFormBorderStyle : std::int32_t { afbNone = 0, afbSingle = 1, afbSunken = 2, afbRaised = 3 };
enum TxPrintScale : std::int32_t { poNone = 0, poProportional = 1, poPrintToFit = 2 };
enum TxMouseButton : std::int32_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
enum TxWindowState : std::int32_t { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// DISPIDs of IQuelvoraFormX.
enum : com::DISPID {
  DISPID_Visible = 1,
  DISPID_AutoScroll = 2,
  DISPID_AxBorderStyle = 3,
  DISPID_Caption = -518,
  DISPID_Color = -501,
  DISPID_Font = -512,
  DISPID_KeyPreview = 4,
  DISPID_PixelsPerInch = 5,
  DISPID_PrintScale = 6,
  DISPID_Scaled = 7,
  DISPID_Active = 8,
  DISPID_DropTarget = 9,
  DISPID_HelpFile = 10,
  DISPID_WindowState = 11,
  DISPID_Enabled = -514,
  DISPID_Cursor = 12,
  DISPID_IPAddr = 13,
  DISPID_MailAddr = 14,
  DISPID_m_UserName = 15,
};

// DISPIDs of IQuelvoraFormXEvents.
enum : com::DISPID {
  DISPID_OnActivate = 1,
  DISPID_OnClick = 2,
  DISPID_OnCreate = 3,
  DISPID_OnDblClick = 4,
  DISPID_OnDestroy = 5,
  DISPID_OnDeactivate = 6,
  DISPID_OnPaint = 15,
};

const com::TypeLibDesc& quelvoraTypeLib();

}  // namespace quelvora
