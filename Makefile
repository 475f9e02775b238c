# The two everyday commands: `make run` and `make test`. Both set up what is missing first.
MAKEFLAGS += --no-print-directory
BUILD := build
JOBS  := $(shell nproc 2>/dev/null || echo 2)
ROOT  := $(abspath $(dir $(lastword $(MAKEFILE_LIST))))

.PHONY: deps configure build run test test-sync test-sanitize fuzz bench package screenshots clean

# A target may ask for more than the everyday packages: DEPS names the set (see install-deps).
DEPS :=
deps:
	@$(ROOT)/scripts/install-deps $(DEPS)

configure: deps
	@cmake -S $(ROOT) -B $(ROOT)/$(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(ROOT)/$(BUILD) -j $(JOBS)

# Starts Kestrine in the caller's current folder: that folder holds the default database.
run: configure
	@cmake --build $(ROOT)/$(BUILD) -j $(JOBS) --target kestrine
	@$(ROOT)/scripts/run-kestrine $(ROOT)/$(BUILD)/app/kestrine

test: build
	@cd $(ROOT)/$(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The database between two real Syncthing instances on the loopback interface. Not part of
# `make test`: the test is registered only for `ctest -C Sync`, and needs Syncthing installed.
test-sync: DEPS := sync
test-sync: configure
	@cmake --build $(ROOT)/$(BUILD) -j $(JOBS) --target tst_syncthing
	@cd $(ROOT)/$(BUILD) && QT_QPA_PLATFORM=offscreen ctest -C Sync -L syncthing --output-on-failure

# The whole suite again with AddressSanitizer and UndefinedBehaviorSanitizer, in its own build
# folder. Leak reports are off: Qt and the font libraries keep caches until exit by design.
SANITIZE_BUILD := build-sanitize
test-sanitize: deps
	@cmake -S $(ROOT) -B $(ROOT)/$(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DKESTRINE_SANITIZE=ON >/dev/null
	@cmake --build $(ROOT)/$(SANITIZE_BUILD) -j $(JOBS)
	@cd $(ROOT)/$(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Each libFuzzer target for FUZZ_SECONDS from its seed corpus in fuzz/<name>/corpus; what a run
# finds worth keeping goes to the build folder, never into the tree.
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS ?= 5
FUZZERS := cipher like criteria textconvert settings
fuzz:
	@$(ROOT)/scripts/install-deps fuzz
	@cmake -S $(ROOT) -B $(ROOT)/$(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKESTRINE_FUZZ=ON >/dev/null
	@cmake --build $(ROOT)/$(FUZZ_BUILD) -j $(JOBS) --target kestrine-fuzzers
	@set -e; for f in $(FUZZERS); do \
	  mkdir -p $(ROOT)/$(FUZZ_BUILD)/corpus/$$f; \
	  echo "fuzz_$$f: $(FUZZ_SECONDS) s"; \
	  QT_QPA_PLATFORM=offscreen UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	    ASAN_OPTIONS=detect_leaks=0 $(ROOT)/$(FUZZ_BUILD)/fuzz/fuzz_$$f -max_total_time=$(FUZZ_SECONDS) \
	    -print_final_stats=0 -artifact_prefix=$(ROOT)/$(FUZZ_BUILD)/fuzz_$$f- \
	    $(ROOT)/$(FUZZ_BUILD)/corpus/$$f $(ROOT)/fuzz/$$f/corpus 2>$(ROOT)/$(FUZZ_BUILD)/fuzz_$$f.log \
	    || { tail -40 $(ROOT)/$(FUZZ_BUILD)/fuzz_$$f.log; exit 1; }; \
	  tail -1 $(ROOT)/$(FUZZ_BUILD)/fuzz_$$f.log; \
	done

# A Debian package of the program in build/, e.g. build/kestrine_1.1.0_amd64.deb.
package: build
	@cmake --build $(ROOT)/$(BUILD) --target package

# The user's guide pictures in docs/screenshots/, taken under a virtual X server.
screenshots: configure
	@JOBS=$(JOBS) $(ROOT)/scripts/screenshots $(ROOT)/$(BUILD)

bench: build
	@$(ROOT)/$(BUILD)/bench/kestrine-bench --benchmark_counters_tabular=true

clean:
	@rm -rf $(ROOT)/$(BUILD) $(ROOT)/$(SANITIZE_BUILD) $(ROOT)/$(FUZZ_BUILD)
