/*
 * Defines HRESULT as a signed 32-bit code with the usual constants, so any code with the top bit
 * set is negative. SUCCEEDED and FAILED test only the sign, and hresultFromErrno packs a system
 * error number into the Win32 facility.
 */
#pragma once
// HRESULTs with their usual values.
#include <cstdint>

namespace com {

using HRESULT = std::int32_t;

// Reinterprets an unsigned literal as signed, so 0x80004005 becomes a negative value and FAILED
// reports it.
constexpr HRESULT hr(std::uint32_t v) { return static_cast<HRESULT>(v); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = hr(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = hr(0x80004002);
inline constexpr HRESULT E_POINTER = hr(0x80004003);
inline constexpr HRESULT E_FAIL = hr(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = hr(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = hr(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = hr(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = hr(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hr(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = hr(0x80040154);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = hr(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = hr(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = hr(0x80040202);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hr(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = hr(0x80020003);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = hr(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = hr(0x80020006);
inline constexpr HRESULT DISP_E_EXCEPTION = hr(0x80020009);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = hr(0x8002000E);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = hr(0x80029C4A);

// S_FALSE is 1 and therefore counts as success.
inline constexpr bool SUCCEEDED(HRESULT h) { return h >= 0; }
inline constexpr bool FAILED(HRESULT h) { return h < 0; }

// A system error number as an HRESULT (facility Win32).
constexpr HRESULT hresultFromErrno(int error) {
  // Only the low 16 bits of the number are kept, so error 22 gives 0x80070016; zero or a negative
  // number falls back to E_FAIL.
  return error <= 0 ? E_FAIL : hr(0x80070000u | (static_cast<std::uint32_t>(error) & 0xFFFFu));
}

}  // namespace com
