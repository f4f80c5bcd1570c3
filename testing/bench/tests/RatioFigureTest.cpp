#include "testing/bench/RatioFigure.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace bench_support;

namespace
{

// A side whose runs cost what `cpu` says for the run's number, recording each run in `log`.
Side scripted(const std::string& name, std::function<double(int)> cpu, std::string* log)
{
    auto runs = std::make_shared<int>(0);
    return { name, [=] {
                *log += name[0];
                return Cost { 0, cpu((*runs)++) };
            } };
}

} // namespace

TEST(RatioFigure, TheGoalIsJudgedOnlyWhenTheMediansIntervalLiesOnOneSideOfIt)
{
    struct Case {
        const char* what;
        std::vector<double> ratios;
        double goal;
        bool atMost;
        Verdict verdict;
        double low, high;
    } cases[] = {
        // Up to seven rounds the interval is the whole range of the ratios.
        { "all below", { 0.8, 0.7, 0.9, 0.85, 0.75 }, 1.0, true, Verdict::Met, 0.7, 0.9 },
        { "the worst exactly at the goal", { 0.8, 1.0, 0.9, 0.85, 0.75 }, 1.0, true, Verdict::Met, 0.75,
            1.0 },
        { "one round above", { 0.8, 0.7, 1.2, 0.85, 0.75 }, 1.0, true, Verdict::Unstable, 0.7, 1.2 },
        { "all above", { 1.1, 1.3, 1.2, 1.05, 1.4 }, 1.0, true, Verdict::Missed, 1.05, 1.4 },
        { "one round below", { 1.1, 1.3, 0.9, 1.05, 1.4 }, 1.0, true, Verdict::Unstable, 0.9, 1.4 },
        { "seven rounds, one outlier", { 0.8, 0.7, 0.9, 0.85, 0.75, 0.8, 1.5 }, 1.0, true, Verdict::Unstable,
            0.7, 1.5 },
        // From eight rounds the lowest and highest ratio are left out.
        { "eight rounds, one outlier", { 0.8, 0.7, 0.9, 0.85, 0.75, 0.8, 1.5, 0.82 }, 1.0, true, Verdict::Met,
            0.75, 0.9 },
        { "nine rounds, two outliers", { 0.8, 0.7, 0.9, 0.85, 0.75, 0.8, 1.5, 0.82, 1.6 }, 1.0, true,
            Verdict::Unstable, 0.75, 1.5 },
        // A goal the ratio must reach.
        { "at least, all above", { 2.1, 2.3, 2.2, 2.5, 2.4 }, 2.0, false, Verdict::Met, 2.1, 2.5 },
        { "at least, all below", { 1.1, 1.3, 1.2, 1.5, 1.4 }, 2.0, false, Verdict::Missed, 1.1, 1.5 },
        { "at least, astride", { 1.9, 2.3, 2.2, 2.5, 2.4 }, 2.0, false, Verdict::Unstable, 1.9, 2.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RatioJudgement j = judge(c.ratios, c.goal, c.atMost);
        EXPECT_EQ(j.verdict, c.verdict);
        EXPECT_DOUBLE_EQ(j.low, c.low);
        EXPECT_DOUBLE_EQ(j.high, c.high);
    }
    EXPECT_DOUBLE_EQ(judge({ 3, 1, 2 }, 5, true).median, 2);
    EXPECT_DOUBLE_EQ(judge({ 4, 1, 2, 3 }, 5, true).median, 2.5);
}

TEST(RatioFigure, SidesRunAlternatelyAfterAWarmUpAndMoreRoundsOnlyWhileUnstable)
{
    {
        // A clear figure: a warm-up of each side, then five rounds, the first side changing.
        std::string log;
        const RatioResult r = compare({ "t", "clear", Clock::Cpu, 1.0 },
            scripted(
                "ours", [](int) { return 0.5; }, &log),
            scripted(
                "reference", [](int) { return 1.0; }, &log));
        EXPECT_EQ(log,
            "or"
            "or"
            "ro"
            "or"
            "ro"
            "or");
        EXPECT_EQ(r.rounds, 5);
        EXPECT_EQ(r.ratio.verdict, Verdict::Met);
        EXPECT_DOUBLE_EQ(r.ours, 0.5);
        EXPECT_DOUBLE_EQ(r.reference, 1.0);
    }
    {
        // Ratios astride the goal: rounds go on to the limit and the figure stays unstable.
        std::string log;
        const int unstableBefore = unstableFigures();
        const int missedBefore = missedGoals();
        const RatioResult r = compare({ "t", "astride", Clock::Cpu, 1.0, true, 5, 9 },
            scripted(
                "ours", [](int run) { return run % 2 ? 0.8 : 1.2; }, &log),
            scripted(
                "reference", [](int) { return 1.0; }, &log));
        EXPECT_EQ(r.rounds, 9);
        EXPECT_EQ(log.size(), 2u + 2 * 9);
        EXPECT_EQ(r.ratio.verdict, Verdict::Unstable);
        EXPECT_EQ(unstableFigures(), unstableBefore + 1);
        EXPECT_EQ(missedGoals(), missedBefore);
    }
    {
        // A clear miss counts against the benchmark.
        std::string log;
        const int missedBefore = missedGoals();
        compare({ "t", "missed", Clock::Cpu, 1.0 },
            scripted(
                "ours", [](int) { return 2.0; }, &log),
            scripted(
                "reference", [](int) { return 1.0; }, &log));
        EXPECT_EQ(missedGoals(), missedBefore + 1);
        EXPECT_EQ(exitStatus(), 1);
    }
}

TEST(RatioFigure, ShortWorkIsRepeatedWithinARoundAndTheFigureIsPerRun)
{
    std::string log;
    RatioGoal goal { "t", "short", Clock::Cpu, 1.0 };
    goal.minRoundSeconds = 0.05;
    const RatioResult r = compare(goal,
        scripted(
            "ours", [](int) { return 0.01; }, &log),
        scripted(
            "reference", [](int) { return 0.1; }, &log));
    // The warm-up asks for five runs of ours a round and one of the reference.
    EXPECT_EQ(std::count(log.begin(), log.end(), 'o'), 1 + 5 * 5);
    EXPECT_EQ(std::count(log.begin(), log.end(), 'r'), 1 + 5);
    EXPECT_DOUBLE_EQ(r.ours, 0.01);
    EXPECT_NEAR(r.ratio.median, 0.1, 1e-12);
}

TEST(RatioFigure, CpuTimeCountsOtherThreadsAndWaitedForChildren)
{
    auto spin = [](double seconds) {
        const double until = cpuSeconds() + seconds;
        while (cpuSeconds() < until) { }
    };
    // The work's own thread waits while another one spins.
    const Cost threads = measure([&] { std::thread([&] { spin(0.2); }).join(); });
    EXPECT_GE(threads.cpu, 0.2);
    // A child that spins: counted once it has been waited for.
    const Cost child
        = measure([] { ASSERT_EQ(std::system("i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done"), 0); });
    EXPECT_GT(child.cpu, 0.05);
    EXPECT_GE(child.wall, 0.0);
}
