/*
 * Keeps one process-wide program value in an atomic, so threads share it without a data race.
 */
#include "controls/Variant.h"

#include <atomic>

namespace controls
{

namespace
{
std::atomic<Program> g_program { Program::DataDisc };
}

void SetProgram(Program program)
{
    g_program = program;
}

Program CurrentProgram()
{
    return g_program;
}

} // namespace controls
