# Front door: every target installs what is missing first.
# One optimised tree serves make run, the end-to-end tests and the packages (which strip what
# they install); the sanitizer tree runs the unit tests; the clang tree the fuzzers.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
PACKAGE_DIR ?= $(BUILD)/package
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# make test runs each fuzz target this long
TEST_FUZZ_SECONDS ?= 20
JOBS       ?= $(shell nproc)

# Building and playing.
PLAY_PACKAGES := g++ cmake make pkg-config python3 ccache lld \
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpixman-1-dev libpng-dev zlib1g-dev libfontconfig-dev libasound2-dev libx11-dev \
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libsqlite3-dev libpqxx-dev libboost-dev \
  fonts-dejavu-core fonts-liberation fonts-comic-neue fonts-wqy-microhei
# The packages, the tests and the fuzzers, on top.
TEST_PACKAGES := $(PLAY_PACKAGES) libcpp-httplib-dev libgtest-dev libgmock-dev postgresql haproxy \
  xvfb xdotool x11-utils evilwm procps openssl systemd \
  makeself lintian dpkg-dev fakeroot file appstream clang libclang-rt-14-dev chromium unicode-data \
  emscripten nodejs
BENCH_PACKAGES := $(TEST_PACKAGES) libbenchmark-dev wrk nginx-light curl

.PHONY: all deps deps-test deps-bench configure build run test test-only e2e-asan fuzz fuzz-build bench build-times serve package clean

all: build

deps:
	@tools/install-deps.sh $(PLAY_PACKAGES)

deps-test:
	@tools/install-deps.sh $(TEST_PACKAGES)

deps-bench:
	@tools/install-deps.sh $(BENCH_PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The programs only: the unit tests are built (under the sanitizers) by make test.
build: configure
	@cmake --build $(BUILD) -j $(JOBS) --target nomnik nomnik-scores nomnik-replay-tool

# Unless NOMNIK_API_URL is set, a local nomnik-scores serves the top ten while the game runs.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target nomnik nomnik-scores
	tools/run-with-service.sh ./$(BUILD)/nomnik ./$(BUILD)/nomnik-scores

# The self-unpacking .run and the Debian package, stripped as they install.
package: deps-test configure
	@cmake --build $(BUILD) -j $(JOBS) --target nomnik nomnik-scores nomnik_package_files
	@packaging/make-packages.sh $(BUILD) $(PACKAGE_DIR)

# Unit tests under the address and undefined-behaviour sanitizers, end-to-end tests on the
# optimised build under Xvfb, and every fuzz target for TEST_FUZZ_SECONDS: the three trees
# build side by side and each suite starts as soon as its tree is ready.
test: deps-test test-only

test-only:
	@tests/run-all.sh --jobs $(JOBS) --fuzz-seconds $(TEST_FUZZ_SECONDS) \
	  $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(PACKAGE_DIR)

# The game's end-to-end tests once more, on the sanitizer build of the game (the packages'
# tests need the optimised packages, and the replay page no game at all: they stay with make test).
e2e-asan: deps-test
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNOMNIK_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target nomnik nomnik-scores nomnik-replay-tool e2e_pixels
	cd $(ASAN_BUILD) && ctest -L e2e -E 'package|make_run|watch_page|web_pages' --output-on-failure

# libFuzzer needs clang: a build of its own, with only the parsers and their targets.
fuzz: deps-test fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-build:
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DNOMNIK_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

bench: deps-bench
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DNOMNIK_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	bench/run.sh $(BENCH_BUILD)

# Where make run's and make test's build time goes: cold, warm (a fresh clone on a used
# machine) and after a one-line change, in private folders and a private ccache (slow);
# make build-times BUILD_TIMES_ARGS="--cold --only sanitizer" for one tree's cold table.
BUILD_TIMES_ARGS ?=
build-times: deps-test
	@tools/build-times.sh --jobs $(JOBS) $(BUILD_TIMES_ARGS)

# Over the same database as make run, in the player's data folder; make serve PORT=8081 picks the port.
PORT ?= 8080
serve: configure
	@cmake --build $(BUILD) -j $(JOBS) --target nomnik-scores
	tools/serve.sh ./$(BUILD)/nomnik-scores $(PORT)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
