#pragma once
// Which program the components are built into: a few of them behave a little differently
// in each (where an icon button's menu opens, the caption of the progress bar...).

namespace controls
{

enum class Program {
    LabelDesigner,
    VideoCd, // the S/VCD burner
    DataDisc,
    AudioCd,
};

// The program of this process; components take it when they are constructed. Each program
// sets it once at start-up, before its first dialog; the default is the data-disc burner.
void SetProgram(Program program);
Program CurrentProgram();

} // namespace controls
