#pragma once
// Process-wide values shared by the data layer: the formula engine's
// comparison record, the check run's in-memory unit values, the mode switches
// the windows set, the shared work buffer and the install directory handed
// over by the first window of each start mode.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

// Room of the failure record: no more failing elements are recorded.
inline constexpr int failCapacity = 256;

// 1 while the check run holds the current unit's values in memoryValues;
// cell reads of the input kernel then come from there.
extern int valuesInMemory;
// Current unit's values, row-major: index = row x column count + column.
extern std::vector<double> memoryValues;

// 1 once the main window opened the table list; 3 selects the base data
// file for "->" references.
extern int systemMode;
// Rows of a result or transcription view (read while ResultViewMode is set).
extern int ViewRowCount;
// 1 while a base table is entered or viewed, 0 for a comprehensive table.
extern int BaseTableMode;
// Flags of the remote-analysis control.
extern int AnalysisMode;
extern int ResultViewMode;

// Left and right value of the formula engine's last numeric comparison.
extern double lastLeftValue;
extern double lastRightValue;
// Failing elements of the last range comparison: count (reset by the caller
// before each formula), 1-based positions and the two values compared.
extern int failCount;
extern std::array<int, failCapacity> failPositions;
extern std::array<double, failCapacity> failLeftValues;
extern std::array<double, failCapacity> failRightValues;

// Shared buffer of the long file operations; allocated by initSystem.
inline constexpr std::size_t workBufferSize = 17664;
extern std::vector<char> workBuffer;

// The install directory, written by the first window before initSystem.
inline constexpr std::size_t instPathCapacity = 199;
extern std::string instPathBuffer;

// Analysis-table registry, its directory and its column file.
extern const std::array<const char*, 3> fxFileNames;
