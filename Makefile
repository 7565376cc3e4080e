# The project's commands. `make run` and `make test` each install what is missing, configure
# and build first, so they work on a fresh Debian 12 machine.
BUILD := build
JOBS := $(shell nproc)

# What building needs, and what the tests need on top of that.
BUILD_PACKAGES := cmake g++ make pkg-config qt6-base-dev qt6-wayland libxcb1-dev libwayland-dev
TEST_PACKAGES := googletest libgtest-dev faketime xvfb xdotool weston binutils x11-utils \
  desktop-file-utils man-db groff-base dpkg-dev lintian
SCREENSHOT_PACKAGES := faketime xvfb xdotool openbox imagemagick

.PHONY: run test build package screenshot build-packages test-packages

run: build
	cd examples && ../$(BUILD)/qotd

test: test-packages build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# Builds qotd_<version>_amd64.deb in the build folder.
package: build
	@scripts/ensure-packages dpkg-dev
	cd $(BUILD) && cpack

# Renders the quote box under Xvfb into docs/screenshot.png.
screenshot: build
	@scripts/ensure-packages $(SCREENSHOT_PACKAGES)
	scripts/screenshot docs/screenshot.png

build: build-packages
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

build-packages:
	@scripts/ensure-packages $(BUILD_PACKAGES)

test-packages: build-packages
	@scripts/ensure-packages $(TEST_PACKAGES)
