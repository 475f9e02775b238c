# The two everyday commands: `make run` and `make test`. Both set up what is missing first.
MAKEFLAGS += --no-print-directory
BUILD := build
JOBS  := $(shell nproc 2>/dev/null || echo 2)
ROOT  := $(abspath $(dir $(lastword $(MAKEFILE_LIST))))

.PHONY: deps configure build run test test-sanitize bench clean

deps:
	@$(ROOT)/scripts/install-deps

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

bench: build
	@$(ROOT)/$(BUILD)/bench/kestrine-bench --benchmark_counters_tabular=true
	@$(ROOT)/$(BUILD)/bench/kestrine-bench-longtext

clean:
	@rm -rf $(ROOT)/$(BUILD) $(ROOT)/$(SANITIZE_BUILD)
