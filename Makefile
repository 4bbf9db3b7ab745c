# make run     - install what the station needs, build only the station, start it with the
#                simulated module
# make test    - install what is missing, build every target and run every test
# make package - build/veltrin_<version>_amd64.deb: the station, veltrin-report, menu entry,
#                icon and manual pages
# make build   - build every Linux target
# Targets: test-linux, test-tsan (the stress storms under ThreadSanitizer), test-windows (Wine)

JOBS ?= $(shell nproc)

.PHONY: all build run package test test-linux test-tsan test-windows deps deps-run deps-package \
        deps-windows clean

all: build

deps:
	scripts/install-deps.sh core gui tests package

deps-run:
	scripts/install-deps.sh core gui

deps-package:
	scripts/install-deps.sh core gui package

deps-windows:
	scripts/install-deps.sh core tests windows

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

test-linux: build
	ctest --preset linux -j $(JOBS) --label-exclude stress --no-tests=error

test-tsan: deps
	cmake --preset linux-tsan
	cmake --build --preset linux-tsan -j $(JOBS) --target veltrin_ui_stress veltrin_sensor_stress
	ctest --preset linux-tsan -j $(JOBS) --label-regex stress --no-tests=error

# The Windows build, cross-compiled, with every test run under Wine (see cmake/wine-env.sh).
test-windows: deps-windows
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	ctest --preset windows -j $(JOBS) --label-exclude stress --no-tests=error

test: test-linux test-tsan test-windows

clean:
	rm -rf build build-asan build-tsan build-win
