# The two everyday commands: `make run` and `make test`. Both set up what is missing first.
MAKEFLAGS += --no-print-directory
BUILD := build
JOBS  := $(shell nproc 2>/dev/null || echo 2)
ROOT  := $(abspath $(dir $(lastword $(MAKEFILE_LIST))))

.PHONY: deps configure build run test bench clean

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

bench: build
	@$(ROOT)/$(BUILD)/bench/kestrine-bench --benchmark_counters_tabular=true

clean:
	@rm -rf $(ROOT)/$(BUILD)
