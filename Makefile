# The project's commands. `make run` and `make test` each install what is missing, configure
# and build first, so they work on a fresh Debian 12 machine.
BUILD := build
JOBS := $(shell nproc)

# What building needs, and what the tests need on top of that.
BUILD_PACKAGES := cmake g++ make
TEST_PACKAGES := googletest libgtest-dev faketime

.PHONY: run test build build-packages test-packages

run: build
	cd examples && ../$(BUILD)/qotd

test: test-packages build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

build: build-packages
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)

build-packages:
	@scripts/ensure-packages $(BUILD_PACKAGES)

test-packages: build-packages
	@scripts/ensure-packages $(TEST_PACKAGES)
