# make run      installs what is missing, builds the player, starts it
# make test     installs what is missing, builds, runs every test, the sanitizer run and the fuzzers
# make install  installs the player under PREFIX (default /usr/local; DESTDIR honoured)
# make package  builds the Debian package sonvale_VERSION_ARCH.deb in the build folder
JOBS     ?= $(shell nproc)
BUILD    ?= build
SANBUILD ?= build-asan
FUZZ_SECONDS ?= 5
PREFIX   ?= /usr/local

.PHONY: deps configure build player run test format-check test-release test-asan fuzz bench bench-peers install package clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The player, sonvale-cli and the plug-ins only: no tests, no benchmarks.
player: configure
	cmake --build $(BUILD) -j $(JOBS) --target player

run: player
	bash scripts/run-player.sh $(BUILD)

install: player
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: player
	cd $(BUILD) && cpack -G DEB

test: format-check test-release test-asan fuzz

# Every C and C++ file of the tree as clang-format writes it.
format-check:
	git ls-files -z -- '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run -Werror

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
	  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

fuzz: test-asan
	bash scripts/run-fuzzers.sh $(SANBUILD)/bin fuzz/corpus $(FUZZ_SECONDS)

bench: build
	bash scripts/run-benchmarks.sh $(BUILD)/bin

# Side by side with Audacious and cmus (installs them when missing); minutes, not part of test.
# PEERS_ARGS, e.g. "--reps 3 --play-seconds 10", shortens it.
bench-peers: build
	python3 bench/peers/run-peers.py --build $(BUILD)/bin $(PEERS_ARGS)

clean:
	rm -rf $(BUILD) $(SANBUILD)
