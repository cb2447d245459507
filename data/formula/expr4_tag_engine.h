#pragma once
// Plugs the formula engine into the table engine, so that index tags take
// their keys and filters from formula-language expressions.
namespace dbf {
class ExpressionEngine;
}

dbf::ExpressionEngine& formulaExpressionEngine();
// Installs the formula engine for every settings object of the process and
// has the table engine's errors shown in the system's message box. Start-up
// calls it once; calling it again does no harm.
void installFormulaEngine();
