#pragma once
// A small machine and a compiler for one field, for the handler tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/StatementCompiler.h"
#include "language/ProgVars.h"
#include "log/CompileStatusLog.h"
#include "machine/MachineSetup.h"

namespace kvn {

inline ToolRec MakeTool(int kind, double diameter = 0, double c6 = 0, double c7 = 0, double c8 = 0,
                        double c9 = 0) {
    ToolRec t;
    t.ToolKind = kind;
    t.Diameter = diameter;
    t.C6 = c6;
    t.C7 = c7;
    t.C8 = c8;
    t.C9 = c9;
    return t;
}

struct CompilerFixture : ::testing::Test {
    MachineSetup machine;
    ProgVars vars;
    CompileStatusLog log;
    int routerFace = 0;

    CompilerFixture() {
        machine.tools = ToolTable(1);
        machine.tools.push_back(MakeTool(2, 5));                  // 1 through drill
        machine.tools.push_back(MakeTool(3, 8, 0, 10, 60, 40));   // 2 horizontal drill, faces 1/2
        machine.tools.push_back(MakeTool(6, 10, 4));              // 3 vertical router, mirror 4
        machine.tools.push_back(MakeTool(6, 10, 3));              // 4 its mirror
        machine.tools.push_back(MakeTool(5, 4, 1, 1));            // 5 groove saw
        machine.tools.push_back(MakeTool(7, 10, 40, 10, 40, 40)); // 6 horizontal router
        machine.tools.push_back(MakeTool(1, 5));                  // 7 blind drill
        machine.tools.push_back(MakeTool(8, 10, 40, 40, 40, 10)); // 8 horizontal router, 3/4
        machine.tools.push_back(ToolRec{});                       // end of the table
        machine.horizontal.headSize = "100";
        machine.horizontal.headClearance = "10";
        machine.horizontal.drillVelocity = "40";
        machine.horizontal.drillVelocitySmall = "20";
        machine.horizontal.drillVelocitySize = "10000";
        vars['S'] = 18;
    }

    // Compiles the statements for the field and returns the lines after the "P1=" line.
    std::vector<std::string> Run(int field, const std::vector<std::string>& statements) {
        StatementCompiler c(machine, vars, log, field, routerFace);
        for (const auto& s : statements)
            c.CompileStatement(s);
        const auto& out = c.Output();
        return std::vector<std::string>(out.begin() + 2, out.end());
    }
};

} // namespace kvn
