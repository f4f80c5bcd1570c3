#pragma once
// A ratio figure of a benchmark: our side against a reference (a peer program, a bare library
// call), both run alternately on the same, possibly loaded, machine: after one warm-up run of
// each, at least five rounds, the side that goes first changing every round. Printed on one
// line: each side's median and spread (half the interquartile range, relative to the median),
// the median of the rounds' ratios with the interval that holds it at 90 % confidence (order
// statistics of the ratios), the goal and the verdict. The goal is judged only when that whole
// interval lies on one side of it: "met" or "NOT MET"; otherwise more rounds are run, up to a
// limit, and a figure still astride its goal reads "unstable", neither met nor missed.
#include "testing/bench/RunCost.h"

#include <functional>
#include <string>
#include <vector>

namespace bench_support
{

enum class Clock { Wall, Cpu };

struct Side {
    std::string name;
    // One run and what it cost; set-up that is no part of the figure is left out of the cost.
    std::function<Cost()> run;
};

// A side whose whole work is measured.
Side side(std::string name, std::function<void()> work);

struct RatioGoal {
    std::string id;
    std::string what;
    Clock clock = Clock::Cpu;
    double goal = 1.0;
    bool atMost = true; // the ratio ours / reference must be at most the goal (else at least)
    int rounds = 5; // at least 5
    int maxRounds = 9; // rounds run while the figure is unstable
    // Work shorter than this is run several times in a round, the same count each round.
    double minRoundSeconds = 0;
};

enum class Verdict { Met, Missed, Unstable };

struct RatioJudgement {
    double median = 0;
    double low = 0; // the interval of the median at 90 % confidence
    double high = 0;
    Verdict verdict = Verdict::Unstable;
};

// The verdict on the rounds' ratios (at least one).
RatioJudgement judge(std::vector<double> ratios, double goal, bool atMost);

struct RatioResult {
    RatioJudgement ratio;
    int rounds = 0;
    double ours = 0; // medians, seconds per run
    double reference = 0;
    double oursSpread = 0; // relative
    double referenceSpread = 0;
};

// Runs the figure, prints its line and counts its verdict.
RatioResult compare(const RatioGoal& goal, const Side& ours, const Side& reference);

// Figures so far whose goal was missed with a spread that allowed the verdict, and unstable ones.
int missedGoals();
int unstableFigures();
// The benchmark's exit status: 1 when a goal was missed.
int exitStatus();

} // namespace bench_support
