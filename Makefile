# Thin wrappers over CMake: `make test`, `make test-isolated`, `make run`, `make check-layers`,
# `make bench`, `make bench-compare`, `make sanitize`, `make fuzz`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The order in which the test programs run whole (empty: a new random one, printed).
SEED ?=
# Process runs of each side that `make bench-compare` takes the fastest of.
RUNS ?= 3
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer

.PHONY: all deps configure build check-layers test test-isolated run bench bench-compare sanitize fuzz clean

all: build

deps:
	@scripts/setup-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Tests keep their per-user state (WIN.INI, registry store, printed jobs) inside the build
# folder, never in the user's own settings. `make test` runs the checks of the build itself,
# then each test program whole in one process, its tests shuffled in a new order each run (a
# test that leaves state behind, or needs another to run first, shows there). `make
# test-isolated` and `make sanitize` also have CTest run every test alone after the whole
# runs. The command fails when any pass does.
define run_whole
JOBS=$(JOBS) scripts/run-test-programs $(1) $(SEED)
endef
define run_checks
(cd $(1) && ORVEX_SETTINGS_DIR=$(abspath $(1))/tests/settings ctest --output-on-failure -L build -j $(JOBS))
endef
define run_isolated
(cd $(1) && ORVEX_SETTINGS_DIR=$(abspath $(1))/tests/settings ctest --output-on-failure -j $(JOBS))
endef
# The whole runs first, then the pass given.
define run_tests
status=0; \
$(call run_whole,$(1)) || status=1; \
$(2) || status=1; \
if [ $$status -ne 0 ]; then echo "Tests FAILED in $(1)"; fi; \
exit $$status
endef

# The checks of the build first, then the whole runs, whose summary of every test's result
# closes the output.
test: build
	@status=0; \
	$(call run_checks,$(BUILD)) || status=1; \
	$(call run_whole,$(BUILD)) || status=1; \
	if [ $$status -ne 0 ]; then echo "Tests FAILED in $(BUILD)"; fi; \
	exit $$status

test-isolated: build
	@$(call run_tests,$(BUILD),$(call run_isolated,$(BUILD)))

# The layer check (cmake/LayerCheck.cmake) on what the build made: one line when it passes, its
# whole report when it fails, which stops `make run`; the report is kept in the build folder.
check-layers: build
	@cmake --build $(BUILD) --target layer_check >$(BUILD)/layer_check.txt 2>&1 || \
	  { cat $(BUILD)/layer_check.txt; exit 1; }
	@tail -n 1 $(BUILD)/layer_check.txt

run: check-layers
	@scripts/run-system $(BUILD)

bench: deps
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEX_BUILD_TESTS=OFF -DORVEX_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS)
	@for b in $(BUILD)-bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# The benchmarks at the commit BASE (a temporary worktree built in $(BUILD)-bench-base) and at
# the working tree, each benchmark's processor time at both and their ratio. BENCH picks the
# programs (all when empty), FILTER the benchmarks in them.
BASE ?=
BENCH ?=
FILTER ?=
bench-compare: deps
	@BENCH_RUNS="$(RUNS)" scripts/bench-compare "$(BASE)" "$(BENCH)" "$(FILTER)" "$(JOBS)" "$(BUILD)"

# The whole suite built and run under AddressSanitizer and UndefinedBehaviorSanitizer (the
# first undefined behaviour stops the program), in a build folder of its own.
sanitize: deps
	@cmake -S . -B $(BUILD)-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE_FLAGS)" >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	@export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 UBSAN_OPTIONS=print_stacktrace=1; \
	  $(call run_tests,$(BUILD)-sanitize,$(call run_isolated,$(BUILD)-sanitize))

# Each file reader's libFuzzer target (clang, ASan, UBSan) for FUZZ_SECONDS each; fails when
# one crashes, the input kept under $(BUILD)-fuzz/crashes. FUZZ_TARGETS picks some of them;
# FUZZ_JOBS of them run at the same time.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
FUZZ_JOBS ?= 1
fuzz:
	@scripts/setup-deps fuzz
	@cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_BUILD_TESTS=OFF -DORVEX_BUILD_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzz_targets
	@scripts/run-fuzz -j $(FUZZ_JOBS) $(BUILD)-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

clean:
	@rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-bench-base $(BUILD)-sanitize $(BUILD)-fuzz
