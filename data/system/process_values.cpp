/*
 * Storage for the process-wide values declared in the header; the variables start at zero or
 * empty, and the work buffer stays empty until initSystem fills it.
 */
#include "data/system/process_values.h"

int valuesInMemory = 0;
std::vector<double> memoryValues;

int systemMode = 0;
int ViewRowCount = 0;
int BaseTableMode = 0;
int AnalysisMode = 0;
int ResultViewMode = 0;

double lastLeftValue = 0;
double lastRightValue = 0;
int failCount = 0;
std::array<int, failCapacity> failPositions{};
std::array<double, failCapacity> failLeftValues{};
std::array<double, failCapacity> failRightValues{};

std::vector<char> workBuffer;
std::string instPathBuffer;

const std::array<const char*, 3> fxFileNames = {"FX/FXREG.DBF", "FX/", "COL.DBF"};
