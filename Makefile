# make run   - install what is missing, build, start the station with the simulated module
# make test  - install what is missing, build every target and run every test
# make build - build the Linux station and tools
# Targets: test-linux, test-tsan (the stress storms under ThreadSanitizer), test-windows (Wine),
#          run-windows (the Windows station under Wine, on this display)

JOBS ?= $(shell nproc)

.PHONY: all build run run-windows test test-linux test-tsan test-windows deps deps-windows clean

all: build

deps:
	scripts/install-deps.sh core gui

deps-windows:
	scripts/install-deps.sh core windows

build: deps
	cmake --preset linux
	cmake --build --preset linux -j $(JOBS)

run: build
	build/bin/veltrin --simulate

test-linux: build
	ctest --preset linux -j $(JOBS) --label-exclude stress

test-tsan: deps
	cmake --preset linux-tsan
	cmake --build --preset linux-tsan -j $(JOBS) --target veltrin_ui_stress veltrin_sensor_stress
	ctest --preset linux-tsan -j $(JOBS) --label-regex stress

# The Windows build, cross-compiled, with every test run under Wine (see cmake/wine-env.sh).
test-windows: deps-windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	ctest --preset windows -j $(JOBS) --label-exclude stress

# Only the station is built. It runs in the tests' private Wine prefix (made on first use),
# with their fonts and code page, so the Chinese texts read right.
run-windows: deps-windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS) --target Veltrin
	cmake/wine-env.sh show $(CURDIR)/build-win/wine $(CURDIR)/build-win/bin/Veltrin.exe /simulate

test: test-linux test-tsan test-windows

clean:
	rm -rf build build-asan build-tsan build-win
