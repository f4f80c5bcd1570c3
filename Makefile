# The README's commands. Every target installs what it needs first (scripts/setup).
JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_JOBS   ?= 1
BUILD       ?= build
CMAKE_GEN   := -G Ninja
# Compiler cache when the machine has one (developer machines; CI builds from scratch).
ifneq ($(shell command -v ccache 2>/dev/null),)
CMAKE_GEN   += -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# Files that use the precompiled headers are cached only with these (the headers are built
# moments before they are used).
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
endif

.PHONY: all setup test test-build test-one build-check tsan-config fuzz-config bench-config format-check run release bench fuzz tsan clean ci-time

all: release

setup:
	@scripts/setup

# Test builds: -Og compiles about twice as fast as -O1 under the sanitizers and the tests run
# about a tenth slower; -g1 keeps file:line (inlined frames too) in sanitizer reports at a
# third of the debug information. Warnings are errors here, not in the release build.
TEST_FLAGS  := -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" -DCMAKE_C_FLAGS_DEBUG="-Og -g1" \
               -DSUITE_WERROR=ON

# Sanitized test build (AddressSanitizer + UndefinedBehaviorSanitizer), every test through ctest.
test-build: setup
	cmake -S . -B $(BUILD)/test $(CMAKE_GEN) $(TEST_FLAGS) -DSUITE_SANITIZE=address,undefined
	cmake --build $(BUILD)/test -j $(JOBS)

# One test executable built alone and run, a suite or a case of it chosen with F (a GoogleTest
# filter): make test-one T=engine_disc_tests F='Toc*'. Configures build/test the first time.
test-one: setup
	@test -n "$(T)" || { echo "usage: make test-one T=<test executable> [F='<Suite>.<Case>']" >&2; exit 2; }
	@test -f $(BUILD)/test/build.ninja || \
	  cmake -S . -B $(BUILD)/test $(CMAKE_GEN) $(TEST_FLAGS) -DSUITE_SANITIZE=address,undefined
	cmake --build $(BUILD)/test -j $(JOBS) --target $(T)
	@exe=$$(find $(BUILD)/test -name '$(T)' -type f -perm -u+x -not -path '*/CMakeFiles/*' | head -n 1); \
	  test -n "$$exe" || { echo "test-one: no test executable $(T) in $(BUILD)/test" >&2; exit 2; }; \
	  echo "$$exe --gtest_filter='$(or $(F),*)'"; \
	  cd $$(dirname $$exe) && QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=$(CURDIR)/testing/lsan.supp ./$(T) --gtest_filter='$(or $(F),*)'

# The window tests run again as on a slow machine: the window system maps windows and takes
# hides late, so a test that reads Qt's window state once instead of waiting for it fails here.
test: test-build
	cd $(BUILD)/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600
	cd $(BUILD)/test && CDSUITE_TEST_MAP_DELAY_MS=400 QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -L 'windows|desktop'

# The other build configurations configure and build one small target each, so that none of
# them rots between the times someone runs it in full (CI runs this after the tests).
build-check: tsan-config fuzz-config bench-config
	cmake --build $(BUILD)/tsan -j $(JOBS) --target platform_win_tests
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzz_ini_file
	cmake --build $(BUILD)/bench -j $(JOBS) --target audio_decode_bench

tsan-config: setup
	cmake -S . -B $(BUILD)/tsan $(CMAKE_GEN) $(TEST_FLAGS) -DSUITE_SANITIZE=thread

fuzz-config: setup
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
	  -DSUITE_FUZZ=ON -DSUITE_SANITIZE=address,undefined

bench-config: setup
	cmake -S . -B $(BUILD)/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DSUITE_BUILD_TESTS=OFF -DSUITE_BUILD_BENCHMARKS=ON

# The tracked C and C++ files against .clang-format: lists the files that differ and fails.
format-check: setup
	@scripts/format-check

# Threaded tests again under ThreadSanitizer.
tsan: tsan-config
	cmake --build $(BUILD)/tsan -j $(JOBS)
	cd $(BUILD)/tsan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -L tsan

release: setup
	cmake -S . -B $(BUILD)/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DSUITE_BUILD_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS)

run: release
	@scripts/run-program $(BUILD)/release

bench: bench-config
	cmake --build $(BUILD)/bench -j $(JOBS)
	@scripts/run-benches $(BUILD)/bench

fuzz: fuzz-config
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) scripts/run-fuzzers $(BUILD)/fuzz

# What CI pays: a fresh clone's `make test` on two cores without the compiler cache.
ci-time:
	@scripts/ci-time

clean:
	rm -rf $(BUILD)
