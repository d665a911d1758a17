# Front door: every target installs what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
PACKAGE_BUILD ?= $(BUILD)/release
PACKAGE_DIR ?= $(BUILD)/package
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# make test runs each fuzz target this long
TEST_FUZZ_SECONDS ?= 20
JOBS       ?= $(shell nproc)

DEBIAN_PACKAGES := g++ cmake make pkg-config python3 \
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev libasound2-dev libx11-dev \
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libcpp-httplib-dev libsqlite3-dev \
  postgresql libpqxx-dev haproxy \
  libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-dejavu-core fonts-liberation fonts-comic-neue \
  xvfb xdotool x11-utils evilwm imagemagick wrk procps openssl \
  makeself lintian dpkg-dev fakeroot file clang libclang-rt-14-dev \
  systemd chromium

.PHONY: all deps configure build run test fuzz bench serve package clean

all: build

deps:
	@tools/install-deps.sh $(DEBIAN_PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Unless NOMNIK_API_URL is set, a local nomnik-scores serves the top ten while the game runs.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target nomnik nomnik-scores
	tools/run-with-service.sh ./$(BUILD)/nomnik ./$(BUILD)/nomnik-scores

# The self-unpacking .run and the Debian package, from a stripped Release build.
package: deps
	@cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target nomnik nomnik-scores nomnik_package_files
	@packaging/make-packages.sh $(PACKAGE_BUILD) $(PACKAGE_DIR)

# The unit tests run under the address and undefined-behaviour sanitizers; the end-to-end
# tests drive the real game (the optimised build that make run starts) under Xvfb.
test: configure package
	@cmake --build $(BUILD) -j $(JOBS) --target nomnik nomnik-scores
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNOMNIK_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target nomnik_tests nomnik_server_tests nomnik_server_postgres_tests
	cd $(ASAN_BUILD) && ctest -L unit -j $(JOBS) --output-on-failure
	cd $(BUILD) && ctest -L e2e --output-on-failure
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)

# libFuzzer needs clang: a build of its own, with only the parsers and their targets.
fuzz: deps
	@CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DNOMNIK_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target \
	  $$(cmake --build $(FUZZ_BUILD) --target help | sed -n 's/^\.\.\. \(fuzz_[A-Za-z0-9_]*\).*/\1/p')
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: deps
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DNOMNIK_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	bench/run.sh $(BENCH_BUILD)

# Over the same database as make run, in the player's data folder; make serve PORT=8081 picks the port.
PORT ?= 8080
serve: configure
	@cmake --build $(BUILD) -j $(JOBS) --target nomnik-scores
	tools/serve.sh ./$(BUILD)/nomnik-scores $(PORT)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
