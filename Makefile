# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all run test build build-asan deps bench fuzz differential exhaustive clean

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

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
