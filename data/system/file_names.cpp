/*
 * Defines the index-addressed table of standard names. Entry 10 starts empty, and dataDir()
 * returns a reference to it, so setting it changes every later lookup of that entry.
 */
#include "data/system/file_names.h"

// The order must match FileNameIndex: the ten format strings take indexes 0-9, which puts
// "DVARTAG.SAV" at fnDvarTag = 11.
std::array<std::string, fileNameCount> fileNameTable = {
    "%1.0lf", "%1.1lf", "%1.2lf", "%1.3lf", "%1.4lf",
    "%1.5lf", "%1.6lf", "%1.7lf", "%1.8lf", "%1.9lf",
    "",  // data directory, set from the system record
    "DVARTAG.SAV", "BIN/YEAR.DBF", "BIN/REG.DBF", "SLIST.DBF", "SSELE.DBF",
    "MLIST.DBF", "MSELE.DBF", "SDATA.DBF", "SDATA1.DBF", "MDATA.DBF",
    "MDATA1.DBF", "TOTAL.DBF", "REPORT.DBF", "TOTAL1.DBF", "REPORT1.DBF",
    "ICODE.DBF", "DVAR.DBF", "IVAR.DBF", "BETWEEN.DBF", "TABLIST.DBF",
    "LISTALL.DBF", "TABSTAT.DBF", "TEMP/TABLIST.DBF", "TEMP/DVAR.DBF", "TEMP/SSELE.DBF",
    "TEMP/MSELE.DBF", "TEMP/FCOL.DBF", "TEMP/TLL.DBF", "TEMP/TL.dbf", "TEMP/LZ.TMP",
    "TEMP/LZ1.TMP", "TEMP/ODVAR.DBF", "TEMP/SHUZHI.DBF", "TEMP/INPUNOTE.DBF", "CONTROL.DBF",
    "TEMP/DVAR1.DBF", "TEMP/PARSER.DBF", "TEMP/FORMULA.DBF", "VTTAL.DBF", "VTTAL1.DBF",
    "VMSELE.DBF", "TEMP/THISVAR.DBF",
};
