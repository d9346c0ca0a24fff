# Set-up and everyday commands; everything else is CMake.
BUILD ?= build
RUN_BUILD ?= build-run
SAN_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
ARGS ?=

.PHONY: all build program run test test-deps test-sanitize bench install demo clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# The program alone: a C++ compiler and CMake are all it needs.
program:
	cmake -S . -B $(RUN_BUILD) -DCMAKE_BUILD_TYPE=Release -DLENS_TESTS=OFF
	cmake --build $(RUN_BUILD) -j $(JOBS) --target lensdesign

# make run ARGS="--replies examples/first-lens.txt" passes arguments on.
run: program
	./$(RUN_BUILD)/lensdesign $(ARGS)

test-deps:
	@sh .ci/test-deps

test: test-deps build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: test-deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLENS_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

bench:
	@sh .ci/test-deps cmake g++ libbenchmark-dev
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DLENS_TESTS=OFF -DLENS_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target lens_bench
	./$(BENCH_BUILD)/lens_bench

# make install PREFIX=$HOME/.local: the program, its man page and the examples.
install: program
	cmake --install $(RUN_BUILD) --prefix $(PREFIX)

# Every example session in $(BUILD)/demo, its plot files as SVG and PNG pages.
demo:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target lensdesign
	sh examples/demo.sh $(BUILD)/lensdesign $(BUILD)/demo

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(SAN_BUILD) $(BENCH_BUILD)
