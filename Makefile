# make run   installs what is missing, builds and starts the program
# make test  installs what is missing, builds and runs every test
# make bench builds and runs the benchmarks; make fuzz builds the fuzzers
# make test-sanitize runs every test in a build with AddressSanitizer and
#            UndefinedBehaviorSanitizer, in $(BUILD)-asan (not part of CI)
BUILD ?= build
JOBS  ?= $(shell nproc)
# Clang: it builds this code in about a quarter less processor time than
# GCC, and the tests' unoptimised units in about half.
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

.PHONY: deps configure build run test test-sanitize bench fuzz clean

deps:
	@bash scripts/install-deps

# Configured once; afterwards the build itself re-runs cmake when needed.
$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/OmbrelOS

# The benchmarks are built too (not run), so they cannot stop building
# unnoticed; the fuzz targets build with every build, against a replay driver.
test: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	JOBS=$(JOBS) bash scripts/run-tests $(BUILD)

# A full build of its own: the first one takes as long as a fresh build.
test-sanitize: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_SANITIZE=ON -DOMBREL_BENCH=OFF
	cmake --build $(BUILD)-asan -j $(JOBS)
	bash scripts/run-tests $(BUILD)-asan

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	bash scripts/run-benchmarks $(BUILD)

# Each fuzz target runs FUZZ_SECONDS on its seeds and the corpus it grew
# before; the first crash, leak or memory blow-up stops the run.
FUZZ_SECONDS ?= 60
fuzz:
	@bash scripts/install-deps --fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DOMBREL_FUZZ=ON -DOMBREL_TESTS=OFF -DOMBREL_BENCH=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers
	bash scripts/run-fuzzers $(BUILD)-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz $(BUILD)-asan
