# Two entry points for a fresh machine: `make play` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_BUILD_TYPE ?= RelWithDebInfo

.PHONY: deps configure build play test bench clean screenshots

deps:
	@bash tools/install-deps.sh

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(CMAKE_BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only what the game needs (the program, its sounds and fonts), then the window; without a
# display, one line saying so instead of a game nobody can see.
play: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target puzzlebox pb_sounds pb_fonts
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ] || [ "$$SDL_VIDEODRIVER" = dummy ] || [ "$$SDL_VIDEODRIVER" = offscreen ]; then \
	  echo "make play: no display to show the game on (set DISPLAY, or run $(BUILD_DIR)/puzzlebox --headless, or make test)"; \
	  exit 1; \
	fi
	$(BUILD_DIR)/puzzlebox $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	$(BUILD_DIR)/bench/puzzlebox_bench

screenshots: build
	bash tools/screenshots.sh $(BUILD_DIR)/screenshots

clean:
	rm -rf $(BUILD_DIR)

# The web build: build/web/ is a static folder any web host can serve (see tools/web/).
WASM_BUILD_DIR ?= $(BUILD_DIR)/wasm
WEB_DIR ?= $(BUILD_DIR)/web

.PHONY: web web-test
web: configure
	@bash tools/install-deps.sh --web
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pb_sounds pb_fonts
	@libs=$$(JOBS=$(JOBS) bash tools/web/build-libs.sh | tail -1) && \
	  NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WASM_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DPB_WEB_LIBS=$$libs >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WASM_BUILD_DIR) -j $(JOBS)
	bash tools/web/package.sh $(WASM_BUILD_DIR) $(BUILD_DIR)/gen-content $(WEB_DIR)

web-test: web
	bash tools/web/test.sh $(WASM_BUILD_DIR) $(BUILD_DIR)/gen-content $(WEB_DIR)
