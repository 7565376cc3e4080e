# The project's commands. `make run` and `make test` each install what is missing, configure
# and build first, so they work on a fresh Debian 12 machine.
BUILD := build
WINDOWS_BUILD := build-windows
JOBS := $(shell nproc)

# What building needs, and what the tests need on top of that.
BUILD_PACKAGES := cmake g++ make pkg-config qt6-base-dev qt6-wayland libxcb1-dev libwayland-dev
TEST_PACKAGES := googletest libgtest-dev faketime xvfb xdotool weston binutils x11-utils \
  desktop-file-utils man-db groff-base dpkg-dev lintian
WINDOWS_PACKAGES := cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
WINDOWS_TEST_PACKAGES := googletest wine64 fonts-wine icoutils faketime xvfb xdotool
SCREENSHOT_PACKAGES := faketime xvfb xdotool openbox imagemagick wine64 fonts-wine

.PHONY: run test build windows package screenshot build-packages test-packages

run: build
	cd examples && ../$(BUILD)/qotd

test: test-packages build windows
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# Cross-builds $(WINDOWS_BUILD)/qotd.exe for 64-bit Windows with mingw-w64.
windows:
	@scripts/ensure-packages $(WINDOWS_PACKAGES)
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# Builds qotd_<version>_amd64.deb in the build folder.
package: build
	@scripts/ensure-packages dpkg-dev
	cd $(BUILD) && cpack

# Renders the quote box under Xvfb into docs/screenshot.png, and the Windows build's box
# under Wine into docs/screenshot-windows.png.
screenshot: build
	@scripts/ensure-packages $(SCREENSHOT_PACKAGES)
	scripts/screenshot docs/screenshot.png
	$(MAKE) windows
	WINDOWS_EXE=$(WINDOWS_BUILD)/qotd.exe scripts/screenshot docs/screenshot-windows.png

build: build-packages
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

build-packages:
	@scripts/ensure-packages $(BUILD_PACKAGES)

# Everything the tests need, the Windows build's included, in one apt-get run.
test-packages:
	@scripts/ensure-packages $(BUILD_PACKAGES) $(TEST_PACKAGES) $(WINDOWS_PACKAGES) \
	  $(WINDOWS_TEST_PACKAGES)
