# make run     - install what the station needs, build only the station, start it with the
#                simulated module
# make test    - install what is missing, build every target and run every test
# make package - build/veltrin_<version>_amd64.deb: the station, veltrin-report, menu entry,
#                icon and manual pages
# make build   - build every Linux target
# Targets: test-linux, test-asan (the Linux suite under AddressSanitizer + UBSan),
#          test-tsan (the stress storms under ThreadSanitizer), test-windows (Wine),
#          test-fuzz-corpus (each fuzz target replays its seed corpus once),
#          fuzz (each fuzz target runs for FUZZ_SECONDS, default 600),
#          run-windows (the Windows station under Wine, on this display)

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 600
FUZZERS = report_decoder_fuzz report_reader_fuzz sample_size_fuzz capture_path_fuzz \
          station_command_line_fuzz report_command_line_fuzz

.PHONY: all build run package test test-linux test-asan test-tsan test-windows run-windows \
        test-fuzz-corpus fuzz deps deps-run deps-bench deps-package deps-windows deps-fuzz clean

all: build

deps:
	scripts/install-deps.sh core gui tests package

deps-run:
	scripts/install-deps.sh core gui

deps-bench:
	scripts/install-deps.sh bench

deps-package:
	scripts/install-deps.sh core gui package

deps-windows:
	scripts/install-deps.sh core tests windows

deps-fuzz:
	scripts/install-deps.sh core fuzz

build: deps
	cmake --preset linux
	cmake --build --preset linux -j $(JOBS)

run: deps-run
	cmake --preset linux
	cmake --build --preset linux -j $(JOBS) --target veltrin
	build/bin/veltrin --simulate

package: deps-package
	cmake --preset linux
	cmake --build --preset linux -j $(JOBS) --target veltrin-installables
	cpack --config build/CPackConfig.cmake -B build

test-linux: deps-bench build
	ctest --preset linux -j $(JOBS) --label-exclude stress --no-tests=error

# Benchmarks are left out: their figures mean nothing under the sanitizers.
test-asan: deps
	cmake --preset linux-asan
	cmake --build --preset linux-asan -j $(JOBS)
	ctest --preset linux-asan -j $(JOBS) --label-exclude bench

test-tsan: deps
	cmake --preset linux-tsan
	cmake --build --preset linux-tsan -j $(JOBS) --target veltrin_ui_stress veltrin_sensor_stress
	ctest --preset linux-tsan -j $(JOBS) --label-regex stress --no-tests=error

# The Windows build, cross-compiled, with every test run under Wine (see cmake/wine-env.sh).
test-windows: deps-windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	ctest --preset windows -j $(JOBS) --label-exclude stress --no-tests=error

test-fuzz-corpus: deps-fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz -j $(JOBS)

# New inputs go to a working corpus in the build tree; the seeds in tests/fuzz/corpus stay small.
fuzz: deps-fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	for t in $(FUZZERS); do \
	    mkdir -p build-fuzz/corpus/$$t && \
	    build-fuzz/bin/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	        -artifact_prefix=build-fuzz/crash-$$t- build-fuzz/corpus/$$t tests/fuzz/corpus/$$t \
	        || exit 1; \
	done

# Only the station is built. It runs in the tests' private Wine prefix (made on first use),
# with their fonts and code page, so the Chinese texts read right.
run-windows: deps-windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS) --target Veltrin
	cmake/wine-env.sh show $(CURDIR)/build-win/wine $(CURDIR)/build-win/bin/Veltrin.exe /simulate

test: test-linux test-asan test-tsan test-windows test-fuzz-corpus

clean:
	rm -rf build build-asan build-tsan build-win build-fuzz
