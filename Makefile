# make run   installs what is missing, builds, starts the player
# make test  installs what is missing, builds, runs every test, the sanitizer run and the fuzzers
JOBS     ?= $(shell nproc)
BUILD    ?= build
SANBUILD ?= build-asan
FUZZ_SECONDS ?= 5

.PHONY: deps build run test test-release test-asan fuzz bench clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run-player.sh $(BUILD)

test: test-release test-asan fuzz

test-release: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ctest --output-on-failure -j $(JOBS)

# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang
# so that the libFuzzer targets come from the same build.
$(SANBUILD)/build.ninja: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(SANBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DSV_SANITIZE=ON -DSV_FUZZ=ON -DSV_BENCH=OFF

test-asan: $(SANBUILD)/build.ninja
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
	  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

fuzz: test-asan
	bash scripts/run-fuzzers.sh $(SANBUILD)/bin fuzz/corpus $(FUZZ_SECONDS)

bench: build
	bash scripts/run-benchmarks.sh $(BUILD)/bin

clean:
	rm -rf $(BUILD) $(SANBUILD)
