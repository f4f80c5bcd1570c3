#pragma once
// A benchmark run that cannot go on: `fail` throws, `runUnwinding` prints "failed: <what>" and
// gives 2, so that the run's temporary files go as the stack unwinds (std::exit would leave them).
#include <cstdio>
#include <string>
#include <utility>

namespace bench_support
{

struct Failure {
    std::string what;
};

[[noreturn]] inline void fail(const std::string& what)
{
    throw Failure { what };
}

template <class Run> int runUnwinding(Run&& run)
{
    try {
        return std::forward<Run>(run)();
    } catch (const Failure& failure) {
        fprintf(stderr, "failed: %s\n", failure.what.c_str());
        return 2;
    }
}

} // namespace bench_support
