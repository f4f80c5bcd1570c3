/*
 * Compares the cost of two pieces of work run in alternation and judges the ratio of their rounds
 * against a goal. `compare` warms both sides up, gathers per-run figures on both clocks and asks
 * `judge` for a verdict after each round once the minimum is reached. `judge` takes its interval
 * from the sorted ratios at the rank `confidenceRank` picks. Verdicts are added to two
 * process-wide counters, and only the missed ones change the exit status.
 */
#include "testing/bench/RatioFigure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench_support
{

namespace
{

int g_missed = 0;
int g_unstable = 0;

// Interpolates between the two nearest values. The input must be ascending and not empty, as
// size() - 1 would wrap. With four values and p = 0.5, `at` is 1.5, halfway between the second and
// third.
double quantile(const std::vector<double>& sorted, double p)
{
    const double at = p * double(sorted.size() - 1);
    const size_t below = size_t(std::floor(at));
    const size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - double(below));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return quantile(values, 0.5);
}

// Half the interquartile range relative to the median.
double spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const double middle = quantile(values, 0.5);
    return middle > 0 ? (quantile(values, 0.75) - quantile(values, 0.25)) / 2 / middle : 0;
}

// The largest k (1-based) for which [x(k), x(n+1-k)] holds the median with 90 % confidence;
// 1 (the whole range) when even that falls short.
size_t confidenceRank(size_t n)
{
    // P(Binomial(n, 1/2) <= k - 1), summed as k grows.
    double tail = 0;
    // For n = 7, k = 2 gives a tail of 8/128 and a confidence of 0.875, so the rank stays 1. For n
    // = 8, k = 2 gives 9/256 and about 0.93, so the rank becomes 2.
    double term = std::pow(0.5, double(n)); // C(n, 0) / 2^n
    size_t best = 1;
    for (size_t k = 1; 2 * k <= n; ++k) {
        tail += term;
        if (1 - 2 * tail < 0.9)
            break;
        best = k;
        // Steps from C(n, k - 1) to C(n, k) without computing factorials.
        term = term * double(n - (k - 1)) / double(k);
    }
    return best;
}

double of(const Cost& cost, Clock clock)
{
    return clock == Clock::Cpu ? cost.cpu : cost.wall;
}

std::string seconds(double s)
{
    char text[32];
    if (s >= 1)
        std::snprintf(text, sizeof text, "%.3f s", s);
    else
        std::snprintf(text, sizeof text, "%.2f ms", s * 1e3);
    return text;
}

const char* verdictText(Verdict v)
{
    return v == Verdict::Met ? "met" : v == Verdict::Missed ? "NOT MET" : "unstable";
}

} // namespace

Side side(std::string name, std::function<void()> work)
{
    return { std::move(name), [work = std::move(work)] { return measure(work); } };
}

RatioJudgement judge(std::vector<double> ratios, double goal, bool atMost)
{
    RatioJudgement j;
    // Without ratios the default judgement stands: zeros and Unstable.
    if (ratios.empty())
        return j;
    std::sort(ratios.begin(), ratios.end());
    const size_t k = confidenceRank(ratios.size());
    j.median = quantile(ratios, 0.5);
    j.low = ratios[k - 1];
    // The mirror of `low`, counted from the top: with 8 ratios and k = 2 the interval runs from
    // index 1 to index 6.
    j.high = ratios[ratios.size() - k];
    if (atMost)
        j.verdict = j.high <= goal ? Verdict::Met : j.low > goal ? Verdict::Missed : Verdict::Unstable;
    else
        j.verdict = j.low >= goal ? Verdict::Met : j.high < goal ? Verdict::Missed : Verdict::Unstable;
    return j;
}

RatioResult compare(const RatioGoal& goal, const Side& ours, const Side& reference)
{
    const Side* sides[2] = { &ours, &reference };
    const Clock other = goal.clock == Clock::Cpu ? Clock::Wall : Clock::Cpu;
    // Warm-up, which also tells how often short work runs in a round.
    int repeats[2] = { 1, 1 };
    for (int s = 0; s < 2; ++s) {
        const double once = of(sides[s]->run(), goal.clock);
        // A 0.05 s minimum and a 0.01 s warm-up give 5 runs a round. The 1e-6 floor prevents a
        // division by zero, and the cap stops very short work from being run more than 1000 times.
        if (goal.minRoundSeconds > 0 && once < goal.minRoundSeconds)
            repeats[s] = int(std::min(1000.0, std::ceil(goal.minRoundSeconds / std::max(once, 1e-6))));
    }
    std::vector<double> figures[2], others[2];
    std::vector<double> ratios;
    const int minRounds = std::max(5, goal.rounds);
    // Never below the minimum, so the ratio is judged at least once.
    const int maxRounds = std::max(minRounds, goal.maxRounds);
    RatioResult result;
    for (int round = 0; round < maxRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // Even rounds start with ours, odd ones with the reference, so that an effect of going
            // first does not always fall on the same side.
            const int s = round % 2 == 0 ? turn : 1 - turn;
            Cost total;
            for (int r = 0; r < repeats[s]; ++r) {
                const Cost cost = sides[s]->run();
                total.wall += cost.wall;
                total.cpu += cost.cpu;
            }
            // Divided by the repeats, since the two sides may run a different number of times in a
            // round.
            figures[s].push_back(of(total, goal.clock) / repeats[s]);
            others[s].push_back(of(total, other) / repeats[s]);
        }
        // A reference that cost nothing measurable gives a ratio above every finite goal.
        ratios.push_back(figures[1].back() > 0 ? figures[0].back() / figures[1].back() : HUGE_VAL);
        result.rounds = round + 1;
        if (result.rounds >= minRounds) {
            // Judged afresh on all ratios so far, not just on the latest round.
            result.ratio = judge(ratios, goal.goal, goal.atMost);
            if (result.ratio.verdict != Verdict::Unstable)
                break;
        }
    }
    result.ours = median(figures[0]);
    result.reference = median(figures[1]);
    result.oursSpread = spread(figures[0]);
    result.referenceSpread = spread(figures[1]);
    if (result.ratio.verdict == Verdict::Missed)
        ++g_missed;
    if (result.ratio.verdict == Verdict::Unstable)
        ++g_unstable;

    const char* clockName[2] = { "wall", "cpu" };
    std::printf("%-6s %-58s %s %s ±%.0f%%  %s %s ±%.0f%%  ratio %.2f (%.2f-%.2f)  goal %s %.2f  %s  "
                "[%s, %d rounds]\n",
        goal.id.c_str(), goal.what.c_str(), ours.name.c_str(), seconds(result.ours).c_str(),
        result.oursSpread * 100, reference.name.c_str(), seconds(result.reference).c_str(),
        result.referenceSpread * 100, result.ratio.median, result.ratio.low, result.ratio.high,
        goal.atMost ? "<=" : ">=", goal.goal, verdictText(result.ratio.verdict), clockName[int(goal.clock)],
        result.rounds);
    // The other clock's medians, for information.
    const double oursOther = median(others[0]), referenceOther = median(others[1]);
    std::printf("%-6s %-58s %s %s  %s %s  ratio %.2f  (%s, not judged)\n", "", "", ours.name.c_str(),
        seconds(oursOther).c_str(), reference.name.c_str(), seconds(referenceOther).c_str(),
        referenceOther > 0 ? oursOther / referenceOther : 0.0, clockName[int(other)]);
    std::fflush(stdout);
    return result;
}

int missedGoals()
{
    return g_missed;
}

int unstableFigures()
{
    return g_unstable;
}

int exitStatus()
{
    return g_missed > 0 ? 1 : 0;
}

} // namespace bench_support
