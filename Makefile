# Two entry points for a fresh machine: `make play` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_BUILD_TYPE ?= RelWithDebInfo

.PHONY: deps configure build play test bench clean screenshots package

deps:
	@bash tools/install-deps.sh

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(CMAKE_BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

play: build
	$(BUILD_DIR)/puzzlebox $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# In Release, in a build folder of its own; prints one table (bench/run.sh says what each row is).
bench: deps
	JOBS=$(JOBS) bash bench/run.sh

package: build
	bash tools/package.sh $(BUILD_DIR)

screenshots: build
	bash tools/screenshots.sh $(BUILD_DIR)/screenshots

clean:
	rm -rf $(BUILD_DIR)
