# SPDX-License-Identifier: GPL-3.0-or-later
# Thin wrappers: the real work is in scripts/ and CMake.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run run-tandamo test bench fuzz clean format translations

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@mkdir -p station
	@cd station && ../$(BUILD_DIR)/bin/logger

run-tandamo: build
	@mkdir -p station
	@cd station && ../$(BUILD_DIR)/bin/tandamo

# The package's own test (label "package") runs once `make package` has built a package, which is
# first made again from this build so that an older one is never tested.
test: build
	@if ls $(BUILD_DIR)/*.deb >/dev/null 2>&1; then cmake --build $(BUILD_DIR) --target package >/dev/null; skip=; \
	else skip="-LE package"; fi; \
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) $$skip

# The Debian package, build/7zqk-station-tools_{version}_amd64.deb; `make test` then tests it too.
.PHONY: package
package: build
	@cmake --build $(BUILD_DIR) --target package

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; $$b --benchmark_repetitions=5 --benchmark_report_aggregates_only=true || exit 1; done

# Not part of `test`: every parser of outside input under libFuzzer, FUZZ_SECONDS (60) each.
fuzz:
	@JOBS=$(JOBS) scripts/run-fuzz

# Brings translations/station_en.ts up to the texts of the sources (then translate what is new:
# every text needs its English, which the tests check).
translations:
	@/usr/lib/qt6/bin/lupdate -I . -locations none -no-obsolete -source-language id -target-language en \
		common logger tandamo -ts translations/station_en.ts

format:
	@find common logger tandamo tests bench \( -name '*.cpp' -o -name '*.h' \) | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
