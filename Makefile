# jdconvert's make targets; `make help` lists them. Each target first has scripts/install-deps
# check what it needs (and install it, as root, after saying what it does, with the installed
# packages apt updates for it within the same release); nothing else touches the system.
# INSTALL_DEPS_UPGRADE=0 refuses those updates, and then nothing is installed;
# NO_INSTALL_DEPS=1 leaves the packages to you: install-deps then only names what is missing.
#
# Two kinds of build directory:
#   $(RELEASE_BUILD)  the program as users build it (run, build, install, uninstall; package
#                     puts the Debian package there, built through debian/ from a copy of the tree):
#                     optimised and hardened, CXXFLAGS and LDFLAGS from the environment honoured
#                     on the first configure, warnings not fatal, no tests (no GoogleTest needed)
#   $(BUILD), $(ASAN_BUILD)  the project's own builds (test, lint, differential, exhaustive):
#                     every warning an error, with the tests
BUILD         ?= build
ASAN_BUILD    ?= build-asan
RELEASE_BUILD ?= build-release
RELEASE_ARM64  := $(RELEASE_BUILD)-arm64
RELEASE_BUILDS := $(RELEASE_BUILD) $(RELEASE_ARM64)
JOBS          ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS   ?=
PREFIX        ?= /usr/local
# The package's maintainer in one `make package MAINTAINER="Name <address>"`; never kept.
MAINTAINER    ?=
export MAINTAINER NO_INSTALL_DEPS
# The version that names this tree's tarballs and zip (scripts/version says what makes a tree
# the release); asked only by the targets that name them.
TREE_VERSION   = $(shell scripts/version --tree)

# The Debian architecture the program is built for: `make build ARCH=arm64` and
# `make package ARCH=arm64` cross-build for 64-bit ARM, in $(RELEASE_BUILD)-arm64.
HOST_ARCH     := $(shell dpkg --print-architecture 2>/dev/null || echo unknown)
ARCH          ?= $(HOST_ARCH)
ARM64_BUILD   ?= build-arm64
ARM64_TOOLCHAIN = -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
ifneq ($(ARCH),$(HOST_ARCH))
ifneq ($(ARCH),arm64)
$(error ARCH=$(ARCH): the program cross-builds for arm64 only)
endif
RELEASE_BUILD := $(RELEASE_ARM64)
RELEASE_FLAGS := $(ARM64_TOOLCHAIN)
DEPS_GROUP    := cross-arm64
else
RELEASE_FLAGS :=
DEPS_GROUP    :=
endif

.PHONY: all help run build install uninstall package dist orig test configure-tests build-tests \
        build-asan arm64 bench fuzz fuzz-long coverage differential exhaustive clean lint \
        lint-format lint-tidy lint-layers lint-guide tsan stress stress-terminal windows \
        windows-configure windows-build windows-dist

all: build

help:
	@echo 'make run          build the program and start it on this terminal'
	@echo 'make build        build the program ($(RELEASE_BUILD)/jdconvert), without the tests'
	@echo 'make install      install the program and its manual pages under PREFIX ($(PREFIX))'
	@echo 'make uninstall    remove what the last `make install` installed'
	@echo 'make package      build the Debian package through debian/, in $(RELEASE_BUILD)/:'
	@echo '                  jdconvert_<version>-<revision>_<arch>.deb and its -dbgsym package'
	@echo '                  (MAINTAINER="Name <address>" names its maintainer in that one build)'
	@echo '                  (ARCH=arm64: cross-built for 64-bit ARM, in $(RELEASE_ARM64)/)'
	@echo 'make dist         the tarball jdconvert-<version>.tar.gz of the last commit: <version> is'
	@echo '                  VERSION at its release commit, <version>+git<date>.<commit> after it'
	@echo 'make orig         the same bytes as ../jdconvert_<version>.orig.tar.gz, for dpkg-buildpackage'
	@echo 'make test         build everything and run every test, plain and under ASan/UBSan'
	@echo 'make tsan         the unit and end-to-end tests under ThreadSanitizer'
	@echo 'make stress       randomized runs of the real program'"'"'s endings, for STRESS_SECONDS'
	@echo '                  (default 120); each failing run prints its seed, which replays it'
	@echo 'make stress-terminal  endings at random moments while answers are edited on a'
	@echo '                  pseudo-terminal, STRESS_SECONDS (default 120); STRESS_SEED replays'
	@echo 'make arm64        cross-build everything for 64-bit ARM and run every test under qemu-user'
	@echo 'make windows      cross-build everything for 64-bit Windows (mingw-w64, in $(WINDOWS_BUILD)/)'
	@echo '                  and run every test under wine, in a wine prefix inside that folder'
	@echo 'make windows-dist the zip of jdconvert.exe with its README for Windows, licence and manual'
	@echo '                  pages as HTML, in $(WINDOWS_BUILD)/ (only the program is built)'
	@echo 'make lint         clang-format, clang-tidy, the layer check (scripts/check-layers) and'
	@echo '                  the paths of docs/architecture.md (scripts/check-guide)'
	@echo 'make fuzz         each fuzz target for FUZZ_SECONDS seconds (default 60)'
	@echo 'make fuzz-long    each fuzz target until it has run FUZZ_RUNS inputs (default 10^7)'
	@echo 'make coverage     the tests in a coverage build, and the lines and branches they ran'
	@echo 'make bench        benchmark figures'
	@echo 'make differential the number conversions against references, DIFFERENTIAL_CASES cases'
	@echo 'make exhaustive   every finite single-precision number read back'
	@echo 'make clean        remove every build directory the targets make'
	@echo
	@echo 'Steps of the targets above, for running one alone:'
	@echo 'make all          the same as make build'
	@echo 'make configure-tests, make build-tests   configure, and build, $(BUILD)/ with the tests'
	@echo 'make build-asan   build $(ASAN_BUILD)/, the tests under AddressSanitizer and UBSan'
	@echo 'make lint-format, make lint-tidy, make lint-layers, make lint-guide   each check of make lint'
	@echo 'make windows-configure, make windows-build   configure, and build, $(WINDOWS_BUILD)/'
	@echo
	@echo 'Each target installs the Debian packages it needs, as root, after naming them and the'
	@echo 'installed packages apt updates for them; INSTALL_DEPS_UPGRADE=0 refuses those updates'
	@echo '(nothing is then installed), and NO_INSTALL_DEPS=1 installs nothing at all.'

# --- The program, as users build it -------------------------------------------------------

$(RELEASE_BUILD)/Makefile:
	@scripts/install-deps build $(DEPS_GROUP)
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DJDCONVERT_TESTS=OFF $(RELEASE_FLAGS) \
	  $(CMAKE_FLAGS)

build: $(RELEASE_BUILD)/Makefile
	@scripts/install-deps build $(DEPS_GROUP)
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target jdconvert

# Starts the program attached to this terminal. The build's progress goes to the standard
# error, so that `make run < answers | ...` pipes the program's output alone.
run:
	@$(MAKE) --no-print-directory build >&2
	@$(RELEASE_BUILD)/jdconvert

# `make install PREFIX=...` puts the program in $(PREFIX)/bin and its manual pages in
# $(PREFIX)/share/man/man1 and $(PREFIX)/share/man/it/man1.
# Run as root (`sudo make install`) in a tree that is not root's, what it makes in the build
# directory (install_manifest.txt, or the whole build) is given back to the tree's owner, so
# that a later `make install PREFIX=$$HOME/.local` or `make uninstall` works as that user.
install: build
	cmake --install $(RELEASE_BUILD) --prefix $(PREFIX)
	@if [ "$$(id -u)" -eq 0 ] && [ "$$(stat -c %u .)" -ne 0 ]; then \
	  chown -R --reference=. $(RELEASE_BUILD); fi

uninstall:
	cmake -DMANIFEST=$(RELEASE_BUILD)/install_manifest.txt -P cmake/uninstall.cmake

# The one way the package is built: dpkg-buildpackage with debian/, on a copy of the tree in
# $(RELEASE_BUILD)/source (scripts/package says more).
package:
	@scripts/install-deps package $(DEPS_GROUP)
	JOBS=$(JOBS) scripts/package $(RELEASE_BUILD) $(ARCH)

# The release tarball: every file of the last commit, under jdconvert-<version>/, dated by that
# commit, so that the same commit gives the same name and bytes. Uncommitted changes are not
# in it.
dist:
	scripts/dist .

# The release tarball where dpkg-buildpackage looks for it (debian/README.source).
orig:
	scripts/dist --orig ..

# --- The project's own builds ---------------------------------------------------------------

# Configured with the tests when GoogleTest is there (make lint needs only its compile
# database); the targets that run tests configure it with them.
$(BUILD)/Makefile:
	@scripts/install-deps build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJDCONVERT_WERROR=ON $(CMAKE_FLAGS)

configure-tests:
	@scripts/install-deps test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJDCONVERT_WERROR=ON \
	  -DJDCONVERT_TESTS=ON $(CMAKE_FLAGS) >/dev/null

build-tests: configure-tests
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/Makefile:
	@scripts/install-deps test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DJDCONVERT_SANITIZE=ON \
	  -DJDCONVERT_TESTS=ON -DJDCONVERT_WERROR=ON $(CMAKE_FLAGS)

build-asan: $(ASAN_BUILD)/Makefile
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Every test, in the plain build and again under AddressSanitizer and UBSan. A skipped test
# is named after each run, with its reason.
test: build-tests build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS); status=$$?; \
	  cd $(CURDIR) && scripts/skipped-tests $(BUILD) && exit $$status
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS); status=$$?; \
	  cd $(CURDIR) && scripts/skipped-tests $(ASAN_BUILD) && exit $$status

# The unit and end-to-end tests again in a ThreadSanitizer build of their own: the main thread
# and the console events' thread share the units, the terminal and the ending. Any report of
# ThreadSanitizer fails the test that met it (the program and the tests halt on the first).
TSAN_BUILD ?= build-tsan
# Left to the plain and ASan runs: 512 runs of the program that each end on the main thread
# alone (every byte value as an answer), ten minutes under ThreadSanitizer for no thread.
TSAN_LEFT_OUT := ^FaultsInput\.AnswersOfEveryByteValue$$
tsan:
	@scripts/install-deps test
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJDCONVERT_TSAN=ON \
	  -DJDCONVERT_TESTS=ON -DJDCONVERT_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target jdconvert fault_program e2e_tests \
	  dialogue_tests console_tests runtime_tests platform_tests
	cd $(TSAN_BUILD) && ctest -L '^(unit|e2e)$$' -E '$(TSAN_LEFT_OUT)' --output-on-failure -j $(JOBS)

# jdconvert.exe for 64-bit Windows, cross-built with mingw-w64 in $(WINDOWS_BUILD), and every test
# of it run under wine. The tests run in a wine prefix inside $(WINDOWS_BUILD) (wine-prefix/,
# made by the build before the first test program runs), so that nothing is left outside the
# build directory; the wine server of that prefix is ended with the run. The native program and
# differential check in $(BUILD) are what the Windows program's bytes are compared with.
WINDOWS_BUILD     ?= build-windows
WINDOWS_TOOLCHAIN  = -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
WINDOWS_ZIP        = $(WINDOWS_BUILD)/jdconvert-$(TREE_VERSION)-windows-x86_64.zip

windows-configure:
	@scripts/install-deps windows
	cmake -S . -B $(WINDOWS_BUILD) $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DJDCONVERT_WERROR=ON -DJDCONVERT_TESTS=ON -DJDCONVERT_NATIVE_BUILD=$(abspath $(BUILD)) \
	  $(CMAKE_FLAGS) >/dev/null

windows-build: windows-configure
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

windows: configure-tests
	cmake --build $(BUILD) -j $(JOBS) --target jdconvert differential_check
	@$(MAKE) --no-print-directory windows-build
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS); status=$$?; \
	  WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wine-prefix wineserver -k 2>/dev/null; \
	  cd $(CURDIR) && scripts/skipped-tests $(WINDOWS_BUILD) && exit $$status

# Only what goes into the zip: jdconvert.exe, its README for Windows, licence and manual pages.
windows-dist: windows-configure
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target jdconvert
	scripts/windows-dist $(WINDOWS_BUILD) $(WINDOWS_ZIP)

# Many runs of the real program ended from outside at a random moment, each checked against
# the invariants of an ending; STRESS_SEED replays one run, or a whole campaign. Both stress
# targets (stress, stress-terminal) run for STRESS_SECONDS and take STRESS_SEED.
STRESS_SECONDS ?= 120
STRESS_SEED    ?=
stress: build-tests
	cmake --build $(BUILD) -j $(JOBS) --target ending_stress jdconvert_paused
	$(BUILD)/tests/ending_stress --program $(BUILD)/jdconvert \
	  --paused-program $(BUILD)/jdconvert_paused --seconds $(STRESS_SECONDS) \
	  $(if $(STRESS_SEED),--seed $(STRESS_SEED))

# Each fuzz target for FUZZ_SECONDS seconds, in a clang build of its own; fails on any finding.
FUZZ_SECONDS ?= 60
FUZZ_BUILD   ?= build-fuzz
export FUZZ_BUILD
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh

# Each fuzz target, one after another, until it has run FUZZ_RUNS inputs; what it finds that
# is new goes into its corpus, which is then minimised into fuzz/corpus/<target>/.
FUZZ_RUNS ?= 10000000
fuzz-long:
	FUZZ_RUNS=$(FUZZ_RUNS) FUZZ_KEEP_CORPUS=1 fuzz/run.sh

# The unit and end-to-end tests in a build with gcc's coverage counters ($(COVERAGE_BUILD)),
# then gcovr's figures for the program's own code: lines and branches, and the lines no test
# ran. Unoptimised and without the hardening flags, like the sanitizer build, so that the
# test program's faulting routines keep their size. The counts start from zero; runs as an unprivileged user add theirs too (every folder
# of the build writable, every counts file made writable by all). A failing test fails the
# target, after the figures.
COVERAGE_BUILD ?= build-coverage
COVERAGE_ROOMS := --filter 'dialogue/' --filter 'console/' --filter 'runtime/' \
                  --filter 'platform/' --filter 'main\.cpp'
coverage:
	@scripts/install-deps coverage
	cmake -S . -B $(COVERAGE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DJDCONVERT_COVERAGE=ON \
	  -DJDCONVERT_HARDEN=OFF -DJDCONVERT_TESTS=ON -DJDCONVERT_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build $(COVERAGE_BUILD) -j $(JOBS) --target jdconvert fault_program e2e_tests \
	  dialogue_tests console_tests runtime_tests platform_tests
	find $(COVERAGE_BUILD) -name '*.gcda' -delete
	find $(COVERAGE_BUILD) -type d -exec chmod a+rwx {} +
	cd $(COVERAGE_BUILD) && umask 000 && ctest -L '^(unit|e2e)$$' --output-on-failure -j $(JOBS); \
	  status=$$?; cd $(CURDIR) && gcovr --root . $(COVERAGE_ROOMS) --exclude-unreachable-branches \
	  --exclude-throw-branches --print-summary $(COVERAGE_BUILD) && exit $$status

# Everything built for 64-bit ARM with the cross compiler, and every test run under qemu-user
# (cmake/aarch64-linux-gnu.cmake says how). Not under the sanitizers: emulated, the suite
# takes long enough once. A crash the tests cause leaves no core file of qemu's behind.
# The native program and differential check are built too: the cross build's bytes are
# compared with theirs.
arm64: configure-tests
	@scripts/install-deps arm64
	cmake --build $(BUILD) -j $(JOBS) --target jdconvert differential_check
	cmake -S . -B $(ARM64_BUILD) $(ARM64_TOOLCHAIN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DJDCONVERT_WERROR=ON -DJDCONVERT_TESTS=ON -DJDCONVERT_NATIVE_BUILD=$(abspath $(BUILD)) \
	  $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ARM64_BUILD) -j $(JOBS)
	cd $(ARM64_BUILD) && ulimit -Sc 0 && ctest --output-on-failure -j $(JOBS)

# The number conversions against independent references: DIFFERENTIAL_CASES random cases
# (100 million by default) on every core; and every finite single read back.
DIFFERENTIAL_CASES ?= 100000000
differential: configure-tests
	cmake --build $(BUILD) -j $(JOBS) --target differential_check
	$(BUILD)/tests/differential/differential_check --cases $(DIFFERENTIAL_CASES) --threads $(JOBS)

exhaustive: configure-tests
	cmake --build $(BUILD) -j $(JOBS) --target exhaustive_single
	$(BUILD)/tests/differential/exhaustive_single --threads $(JOBS)

# The real program on a pseudo-terminal, run after run for STRESS_SECONDS, each run ended by a
# console event or a signal at a random moment while typed-ahead answers are edited: every run
# must end within 5 seconds with its status and leave the terminal's modes as they were. It
# prints its seed; STRESS_SEED=<a failing run's seed> with STRESS_RUNS=1 runs that run again.
STRESS_RUNS    ?=
stress-terminal: configure-tests
	cmake --build $(BUILD) -j $(JOBS) --target jdconvert terminal_stress
	$(BUILD)/tests/terminal_stress --seconds $(STRESS_SECONDS) \
	  $(if $(STRESS_SEED),--seed $(STRESS_SEED)) $(if $(STRESS_RUNS),--runs $(STRESS_RUNS))

# The style and the checks the code is held to: clang-format over every tracked source,
# clang-tidy (.clang-tidy, every finding an error) over the program's own code.
CLANG_FORMAT ?= clang-format
CLANG_TIDY   ?= clang-tidy

lint: lint-format lint-tidy lint-layers lint-guide

# Every include points down: dialogue -> console -> runtime -> platform; the layers above reach
# only the platform's interface, which declares only what they (or both systems) call, and no
# room of platform/ includes from one that includes back.
lint-layers:
	scripts/check-layers

# Every file that the guide for developers names exists.
lint-guide:
	scripts/check-guide

lint-format:
	@scripts/install-deps lint
	git ls-files -z '*.cpp' '*.h' | xargs -0 $(CLANG_FORMAT) --dry-run --Werror

# A build directory configured before the database was exported gets it on a new configure.
$(BUILD)/compile_commands.json: | $(BUILD)/Makefile
	test -f $@ || cmake -S . -B $(BUILD)

# clang-tidy counts the compiler's silenced warnings on each file; only findings are shown.
# It checks the files this machine's build compiles: those of platform/ for another processor
# cannot be parsed here, and are that processor's build's (make arm64).
lint-tidy: private SHELL := /bin/bash
lint-tidy: private .SHELLFLAGS := -o pipefail -c
lint-tidy: $(BUILD)/compile_commands.json
	@scripts/install-deps lint
	git ls-files 'console/*.cpp' 'dialogue/*.cpp' 'platform/*.cpp' 'runtime/*.cpp' main.cpp \
	  | grep -xF -f <(sed -n 's|^ *"file": "$(CURDIR)/\(.*\)",\{0,1\}$$|\1|p' $<) \
	  | tr '\n' '\0' | xargs -0 -P $(JOBS) -n 1 $(CLANG_TIDY) -p $(BUILD) --quiet 2>&1 \
	  | { grep -v '^[0-9]* warnings\? generated\.$$' || true; }

# Figures, not tests: Google Benchmark for the conversions and the number field, the whole
# program's CPU time as a multiple of a plain C loop's (fgets, atoi, strtof, strtod and
# printf: bench/ratios.sh), then the whole program on 10,000 conversions
# (bench/conversions.sh).
BENCH_BUILD ?= build-bench

$(BENCH_BUILD)/Makefile:
	@scripts/install-deps bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DJDCONVERT_BENCH=ON -DJDCONVERT_TESTS=OFF \
	  -DJDCONVERT_WERROR=ON $(CMAKE_FLAGS)

bench: $(BENCH_BUILD)/Makefile
	@scripts/install-deps bench
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	for b in $(BENCH_BUILD)/bench/*_bench; do $$b; done
	bench/ratios.sh $(BENCH_BUILD)/jdconvert $(BENCH_BUILD)/bench/c_loop $(BENCH_BUILD)/bench/cpu_time
	bench/conversions.sh $(BENCH_BUILD)/jdconvert

# Every build directory that a target makes (the tarballs of make dist stay).
clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(RELEASE_BUILDS) $(BENCH_BUILD) $(ARM64_BUILD) \
	  $(WINDOWS_BUILD) $(COVERAGE_BUILD) $(FUZZ_BUILD)
