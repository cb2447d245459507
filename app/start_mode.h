#pragma once
// The three ways ZEMB starts, chosen by the first byte of the first
// command-line argument: "Y" the yearly-report window alone, "P" the remote
// package mailbox alone, anything else (no argument included) the main window.
// Each mode runs at most once at a time, guarded by its own instance lock.
#include <string_view>

namespace zemb {

enum class StartMode { Main, Year, Remote };

// Compared as a single byte, case-sensitive: "y..." starts the main window.
StartMode startModeOf(std::string_view firstArgument);

// The instance-lock name of a mode ("ZEMB", "ZEMBYEAR", "ZEMBREMOTE").
std::string_view lockNameOf(StartMode mode);

}  // namespace zemb
