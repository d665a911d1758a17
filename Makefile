# Front door: every target installs what is missing first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
JOBS       ?= $(shell nproc)

DEBIAN_PACKAGES := g++ cmake make pkg-config python3 \
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev libasound2-dev \
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libcpp-httplib-dev libsqlite3-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  fonts-dejavu-core fonts-liberation fonts-comic-neue \
  xvfb xdotool x11-utils evilwm imagemagick wrk procps openssl

.PHONY: all deps configure build run test bench serve clean

all: build

deps:
	@tools/install-deps.sh $(DEBIAN_PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target nomnik
	./$(BUILD)/nomnik

# The unit tests run under the address and undefined-behaviour sanitizers; the end-to-end
# tests drive the real game (the optimised build that make run starts) under Xvfb.
test: configure
	@cmake --build $(BUILD) -j $(JOBS) --target nomnik nomnik-scores
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNOMNIK_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS) --target nomnik_tests nomnik_server_tests
	cd $(ASAN_BUILD) && ctest -L unit -j $(JOBS) --output-on-failure
	cd $(BUILD) && ctest -L e2e --output-on-failure

bench: deps
	@cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DNOMNIK_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	bench/run.sh $(BENCH_BUILD)

serve: configure
	@cmake --build $(BUILD) -j $(JOBS) --target nomnik-scores
	./$(BUILD)/nomnik-scores --host 127.0.0.1 --port 8080 --db nomnik-scores.db

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
