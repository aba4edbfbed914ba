# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all run test build build-asan deps bench fuzz differential exhaustive clean lint lint-format lint-tidy

all: build

deps:
	@scripts/install-deps

$(BUILD)/Makefile: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

# Starts the program attached to this terminal.
run: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target jdconvert
	@$(BUILD)/jdconvert

# Each fuzz target for FUZZ_SECONDS seconds, in a clang build of its own; fails on any finding.
FUZZ_SECONDS ?= 60
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh

# The number conversions against independent references: DIFFERENTIAL_CASES random cases
# (100 million by default) on every core; and every finite single read back.
DIFFERENTIAL_CASES ?= 100000000
differential: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target differential_check
	$(BUILD)/tests/differential/differential_check --cases $(DIFFERENTIAL_CASES) --threads $(JOBS)

exhaustive: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target exhaustive_single
	$(BUILD)/tests/differential/exhaustive_single --threads $(JOBS)

$(ASAN_BUILD)/Makefile: | deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DJDCONVERT_SANITIZE=ON $(CMAKE_FLAGS)

build-asan: $(ASAN_BUILD)/Makefile
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Every test, in the plain build and again under AddressSanitizer and UBSan.
test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# `make install PREFIX=...` puts the program in $(PREFIX)/bin and its manual page in
# $(PREFIX)/share/man/man1; `make package` builds jdconvert_<version>_<arch>.deb in $(BUILD).
PREFIX ?= /usr/local
.PHONY: install package

install: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target jdconvert
	cmake --install $(BUILD) --prefix $(PREFIX)

package: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target package

# The style and the checks the code is held to: clang-format over every tracked source,
# clang-tidy (.clang-tidy, every finding an error) over the program's own code.
CLANG_FORMAT ?= clang-format
CLANG_TIDY   ?= clang-tidy

lint: lint-format lint-tidy

lint-format: | deps
	git ls-files -z '*.cpp' '*.h' | xargs -0 $(CLANG_FORMAT) --dry-run --Werror

# A build directory configured before the database was exported gets it on a new configure.
$(BUILD)/compile_commands.json: | $(BUILD)/Makefile
	test -f $@ || cmake -S . -B $(BUILD)

# clang-tidy counts the compiler's silenced warnings on each file; only findings are shown.
lint-tidy: private SHELL := /bin/bash
lint-tidy: private .SHELLFLAGS := -o pipefail -c
lint-tidy: $(BUILD)/compile_commands.json
	git ls-files -z 'console/*.cpp' 'dialogue/*.cpp' 'platform/*.cpp' 'runtime/*.cpp' main.cpp \
	  | xargs -0 -P $(JOBS) -n 1 $(CLANG_TIDY) -p $(BUILD) --quiet 2>&1 \
	  | { grep -v '^[0-9]* warnings\? generated\.$$' || true; }

# Figures, not tests: Google Benchmark for the conversions and the number field, the whole
# program's CPU time as a multiple of a scanf/printf loop's (bench/ratios.sh), then the whole
# program on 10,000 conversions (bench/conversions.sh).
BENCH_BUILD ?= build-bench

$(BENCH_BUILD)/Makefile: | deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DJDCONVERT_BENCH=ON -DJDCONVERT_TESTS=OFF $(CMAKE_FLAGS)

bench: $(BENCH_BUILD)/Makefile
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	for b in $(BENCH_BUILD)/bench/*_bench; do $$b; done
	bench/ratios.sh $(BENCH_BUILD)/jdconvert $(BENCH_BUILD)/bench/c_loop $(BENCH_BUILD)/bench/cpu_time
	bench/conversions.sh $(BENCH_BUILD)/jdconvert

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
