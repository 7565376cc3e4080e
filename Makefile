# The project's commands. `make run` and `make test` each install what is missing, configure
# and build first, so they work on a fresh Debian 12 machine.
BUILD := build
WINDOWS_BUILD := build-windows
# How long make fuzz runs; make test fuzzes for a minute.
FUZZ_SECONDS := 300

# What building needs, and what the tests need on top of that.
BUILD_PACKAGES := cmake ninja-build g++ make pkg-config qt6-base-dev qt6-wayland libxcb1-dev \
  libwayland-dev librsvg2-bin
# What the quick tests (make check) need on top of building.
CHECK_PACKAGES := googletest libgtest-dev faketime fortunes-min
TEST_PACKAGES := $(CHECK_PACKAGES) xvfb xdotool xclip sway wtype binutils x11-utils \
  desktop-file-utils man-db groff-base dpkg-dev lintian util-linux file clang libclang-rt-dev \
  openbox x11-apps dbus-daemon at-spi2-core python3-pyatspi appstream \
  qt6-translations-l10n gnome-shell xwayland kwin-x11 kwin-wayland kwin-style-breeze weston \
  xfwm4 marco mate-settings-daemon-common
WINDOWS_PACKAGES := cmake ninja-build make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  librsvg2-bin wixl msitools
WINDOWS_TEST_PACKAGES := googletest wine64 fonts-wine icoutils faketime xvfb xdotool
BENCH_PACKAGES := fortune-mod zenity kdialog x11-utils xvfb libx11-dev libxdamage-dev qt6-base-dev gcc \
  valgrind time fortunes-zh gnome-shell xwayland dbus-daemon
SCREENSHOT_PACKAGES := faketime xvfb xdotool openbox imagemagick wine64 fonts-wine

.PHONY: run test check fuzz bench build windows package screenshot build-packages test-packages \
  check-fresh

# The builds are CMake's workflow presets (CMakePresets.json), which IDEs find too; Ninja
# builds, and ctest tests, on every core the machine has.

run: build
	cd examples && ../$(BUILD)/qotd

# Every test: the build, the Windows build under Wine, the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and a minute of fuzzing.
test: test-packages
	cmake --workflow --preset test
	cmake --workflow --preset windows-test
	cmake --workflow --preset sanitize
	FUZZ_SECONDS=60 cmake --workflow --preset fuzz

# The quick tests: the unit tests, the terminal box end to end and the quote file's tools,
# which need no display server, no desktop and no Wine.
check:
	@scripts/ensure-packages $(BUILD_PACKAGES) $(CHECK_PACKAGES)
	cmake --workflow --preset check

# Fuzzes the quote reader and the layout, qotd-check's reading and qotd-import's, for
# FUZZ_SECONDS each, side by side; libFuzzer's progress shows as it goes.
fuzz: test-packages
	FUZZ_SECONDS=$(FUZZ_SECONDS) cmake --workflow --preset fuzz-progress

# Measures qotd against fortune, xmessage, zenity and kdialog into docs/BENCHMARKS.md.
bench: build
	@scripts/ensure-packages $(BENCH_PACKAGES)
	bench/run

# Cross-builds $(WINDOWS_BUILD)/qotd.exe for 64-bit Windows with mingw-w64, and its zip.
windows:
	@scripts/ensure-packages $(WINDOWS_PACKAGES)
	cmake --workflow --preset windows

# Builds qotd_<version>_amd64.deb in the build folder.
package: build
	@scripts/ensure-packages dpkg-dev file # CPack reads the libraries' dependencies with both
	cd $(BUILD) && cpack

# Checks make run and make package on a fresh Debian 12 root, and the package installed into
# another (as root, with Debian's mirror; slow, so not part of make test).
check-fresh:
	scripts/check-fresh

# Renders the quote box under Xvfb into docs/screenshot.png, and the Windows build's box
# under Wine into docs/screenshot-windows.png.
screenshot: build
	@scripts/ensure-packages $(SCREENSHOT_PACKAGES)
	scripts/screenshot docs/screenshot.png
	$(MAKE) windows
	WINDOWS_EXE=$(WINDOWS_BUILD)/qotd.exe scripts/screenshot docs/screenshot-windows.png

build: build-packages
	cmake --workflow --preset build

build-packages:
	@scripts/ensure-packages $(BUILD_PACKAGES)

# Everything the tests need, the Windows build's included, in one apt-get run.
test-packages:
	@scripts/ensure-packages $(BUILD_PACKAGES) $(TEST_PACKAGES) $(WINDOWS_PACKAGES) \
	  $(WINDOWS_TEST_PACKAGES)
