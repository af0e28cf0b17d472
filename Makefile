# Two entry points for a fresh machine: `make play` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_BUILD_TYPE ?= RelWithDebInfo
# Debug information of the plain build: full (-g) for a debugger's locals; CI takes line tables
# only (-g1), which keep every backtrace's file and line and halve the optimised compile's time.
DEBUG_INFO ?= -g
# Extra flags for the unit tests' own files (the game's code keeps the build type's), e.g. -O1.
TEST_CODE_FLAGS ?=
# The plain build compiles one object per file, so that a developer's change recompiles one file
# and every file is compiled on its own; CI, which builds everything once, takes batches (ON).
PLAIN_UNITY_BUILD ?= OFF

.PHONY: deps configure build play test bench clean screenshots sanitize fuzz package

deps:
	@bash tools/install-deps.sh

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(CMAKE_BUILD_TYPE) \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 $(DEBUG_INFO) -DNDEBUG" -DPB_TEST_CODE_FLAGS="$(TEST_CODE_FLAGS)" \
		-DCMAKE_UNITY_BUILD=$(PLAIN_UNITY_BUILD)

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

# The whole suite and every walkthrough under AddressSanitizer and UndefinedBehaviorSanitizer, built
# by clang in a folder of its own (kept between runs) that also holds the libFuzzer harnesses: one
# instrumented build serves both targets. At -O1: unoptimised builds take as long in all, the time
# going to slower tests instead; the checks stay exact.
SANITIZE_DIR ?= build-sanitize
# The monkey and the kill test are long runs; under the sanitizers a shorter run finds what they find.
SANITIZE_MONKEY_TAPS ?= 60
SANITIZE_KILL_TRIALS ?= 10
SANITIZE_ENV = PB_MONKEY_TAPS=$(SANITIZE_MONKEY_TAPS) PB_KILL_TRIALS=$(SANITIZE_KILL_TRIALS) \
	ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0

# The sanitizer and web builds compile each layer's files a batch at a time (CMake's unity build:
# the shared headers are parsed once per batch); the plain build keeps one object per file unless
# PLAIN_UNITY_BUILD=ON. UNITY_BUILD=OFF for one object per file here too.
UNITY_BUILD ?= ON
# The unit tests' own files (not the game's code they drive) at -O0: clang compiles their
# instrumented bodies in half the time, far more than the few heavy tests then lose in running, and
# every access is still checked.
SANITIZE_TEST_CODE_FLAGS ?= -O0
$(SANITIZE_DIR)/build.ninja: | deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
		-DPB_SANITIZE=ON -DPB_FUZZ=ON -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -g1" -DCMAKE_C_FLAGS_SANITIZE="-O1 -g1" \
		-DCMAKE_UNITY_BUILD=$(UNITY_BUILD) -DPB_TEST_CODE_FLAGS="$(SANITIZE_TEST_CODE_FLAGS)"

# The unity build's clashes (two files of one target defining the same file-local name) in about a
# minute, before CI meets them: every batch, the unit tests' included, is compiled for its syntax
# only, in a folder of its own.
UNITY_CHECK_DIR ?= build-unity-check
.PHONY: unity-check
unity-check: deps
	cmake -S . -B $(UNITY_CHECK_DIR) -G Ninja -DCMAKE_UNITY_BUILD=ON -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS_DEBUG=-fsyntax-only -DPB_PRECOMPILED_HEADERS=OFF >/dev/null
	python3 tools/unity_check.py $(UNITY_CHECK_DIR) $(JOBS)

.PHONY: sanitize-build
sanitize-build: deps $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

sanitize: sanitize-build
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

# libFuzzer harnesses under tests/fuzz, each run FUZZ_SECONDS from its seed corpus in the repo
# (new finds go to the build folder, not the repo). Fails on the first crash, leak or hang. Each
# harness is one process on one core, so JOBS of them run side by side (the time is wall time).
FUZZ_SECONDS ?= 30
FUZZERS = fuzz_stage_table fuzz_story fuzz_readers_match_former fuzz_scene fuzz_parsers fuzz_save_store
fuzz: deps $(SANITIZE_DIR)/build.ninja
	cmake --build $(SANITIZE_DIR) -j $(JOBS) --target pb_fuzzers
	@$(MAKE) --no-print-directory -j $(JOBS) $(addprefix fuzz-run-,$(FUZZERS))

.PHONY: $(addprefix fuzz-run-,$(FUZZERS))
$(addprefix fuzz-run-,$(FUZZERS)): fuzz-run-%:
	@mkdir -p $(SANITIZE_DIR)/corpus/$*
	@$(SANITIZE_DIR)/tests/fuzz/$* -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
		-max_len=65536 -print_final_stats=1 -artifact_prefix=$(SANITIZE_DIR)/$*- \
		$(SANITIZE_DIR)/corpus/$* tests/fuzz/corpus/$* > $(SANITIZE_DIR)/$*.log 2>&1 \
		|| { tail -60 $(SANITIZE_DIR)/$*.log; echo "$* failed: see $(SANITIZE_DIR)/$*.log"; exit 1; }
	@printf '%s\n' "== $* for $(FUZZ_SECONDS) s" \
		"$$(grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' $(SANITIZE_DIR)/$*.log)"

# In Release, in a build folder of its own; prints one table (bench/run.sh says what each row is).
bench: deps
	JOBS=$(JOBS) bash bench/run.sh
	JOBS=$(JOBS) bash bench/solve_stages.sh

package: build
	bash tools/package.sh $(BUILD_DIR)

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
	@JOBS=$(JOBS) bash tools/web/build-libs.sh > $(BUILD_DIR)/web-libs.txt && libs=$$(tail -1 $(BUILD_DIR)/web-libs.txt) && \
	  NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WASM_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	    -DCMAKE_UNITY_BUILD=$(UNITY_BUILD) -DPB_WEB_LIBS=$$libs >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WASM_BUILD_DIR) -j $(JOBS)
	bash tools/web/package.sh $(WASM_BUILD_DIR) $(BUILD_DIR)/gen-content $(WEB_DIR)

web-test: web
	bash tools/web/test.sh $(WASM_BUILD_DIR) $(BUILD_DIR)/gen-content $(WEB_DIR)
