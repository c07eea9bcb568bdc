# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The collection file on drive H:, which off Windows is the home directory of the account (as the
# account database has it, which is where the wizard looks).
DATA_FILE ?= $(shell getent passwd $$(id -u) | cut -d: -f6)/daten.agn

.PHONY: deps build run test test-sanitize clean windows windows-build test-windows

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@if [ ! -e "$(DATA_FILE)" ]; then \
	  : > "$(DATA_FILE)"; \
	  echo "Leere Sammeldatei $(DATA_FILE) angelegt (H:\\daten.agn); das Programm selbst legt sie nie an."; \
	fi
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "Kein Bildschirm (DISPLAY) vorhanden. Starten Sie den Assistenten in einer grafischen Sitzung,"; \
	  echo "oder ohne Bildschirm zum Beispiel so:  xvfb-run -s '-screen 0 1024x768x24' $(BUILD)/faecherwahl"; \
	  exit 1; \
	fi
	@$(BUILD)/faecherwahl

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# The unit and runner tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) -DFW_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS)
	@ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j$(JOBS) -L 'unit|runner'

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WINDOWS_BUILD)

# The Windows program, cross-built with MinGW-w64 against Qt for Windows made from Debian's own source
# (scripts/qt-windows: once, into a cache outside the checkout; most of an hour the first time) and with
# libxlsxwriter, zlib and CaDiCaL from Debian's sources (scripts/windows-libs: a few minutes, into the same
# cache). Each step stops the build at its failure with its own message: the scripts print nothing but their
# prefix on standard output, and an assignment's status is that of its command substitution.
WINDOWS_BUILD ?= build-windows

windows-build:
	@scripts/install-deps --windows
	@set -e; \
	  qt=$$(scripts/qt-windows); libs=$$(scripts/windows-libs); \
	  test -f "$$qt/lib/cmake/Qt6/qt.toolchain.cmake" || { echo "make windows: Qt for Windows is missing in '$$qt'" >&2; exit 1; }; \
	  cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DFW_WINDOWS_LIBS=$$libs \
	    -DCMAKE_TOOLCHAIN_FILE=$$qt/lib/cmake/Qt6/qt.toolchain.cmake \
	    -DQT_CHAINLOAD_TOOLCHAIN_FILE=$(CURDIR)/scripts/mingw-w64.cmake \
	    -DCMAKE_CROSSCOMPILING_EMULATOR=$(CURDIR)/scripts/wine-run -DFW_LINUX_BUILD=$(CURDIR)/$(BUILD) \
	    $(shell command -v ccache >/dev/null 2>&1 && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j$(JOBS)

# faecherwahl.exe and the tools, the zip that runs from any folder, the installer and the MSI package for
# silent deployment, in $(WINDOWS_BUILD).
windows: windows-build
	@cmake --build $(WINDOWS_BUILD) --target windows_package
	@ls -1 $(WINDOWS_BUILD)/*.zip $(WINDOWS_BUILD)/*-setup.exe $(WINDOWS_BUILD)/*.msi

# The tests of the Windows build under Wine, the installers' among them; the ones that concern Linux alone are
# listed with the reason.
test-windows: windows
	@echo "Left out on Windows (Linux alone):"; sed 's/^/  /' $(WINDOWS_BUILD)/linux-only-tests.txt
	@ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j$(JOBS) -LE linux

.PHONY: package bench

# The Debian package faecherwahl_<version>_amd64.deb in $(BUILD), made by CPack from the install rules.
# Installing it is left to the administrator (and to .ci/run through packaging/install-test.sh).
package: build
	@cd $(BUILD) && cpack -G DEB

# Benchmarks that print figures: start-up and memory against an empty Qt window, one pupil's road through
# faecherwahl-run, the walk of faecherwahl-kombinationen, the record stress, faecherwahl-auswertung on
# 10 000 lines; then a summary table.
bench: build
	@bench/all.sh $(BUILD)
