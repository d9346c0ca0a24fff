# Set-up and everyday commands; everything else is CMake.
BUILD ?= build
RUN_BUILD ?= build-run
SAN_BUILD ?= build-sanitize
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 20
FUZZ_TARGETS = replies fields dialogue plotfile design feedtable aperture
FUZZ_DIR = $(abspath $(FUZZ_BUILD))
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
ARGS ?=

.PHONY: all build program run test test-deps test-sanitize bench install demo clean fuzz fuzz-run

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# The program alone: a C++ compiler, CMake and fmt are all it needs.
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
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLENS_SANITIZE=ON -DLENS_UNITY=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

bench:
	@sh .ci/test-deps cmake g++ libbenchmark-dev python3-numpy python3-scipy
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DLENS_TESTS=OFF -DLENS_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target lens_bench
	./$(BENCH_BUILD)/lens_bench

# make install PREFIX=$HOME/.local: the program, its man page and the examples.
install: program
	cmake --install $(RUN_BUILD) --prefix $(PREFIX)

# Every example session in $(BUILD)/demo, its plot files as SVG and PNG pages,
# the report of a design with two feeds, and index.html linking them all.
demo:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS) --target lensdesign
	sh examples/demo.sh $(BUILD)/lensdesign $(BUILD)/demo

# libFuzzer targets under AddressSanitizer and UndefinedBehaviorSanitizer (clang).
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
	  -DLENS_FUZZ=ON -DLENS_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) $(addprefix --target fuzz_,$(FUZZ_TARGETS))

# A short run of each target from its seed corpus (the examples, the test
# fixtures, fuzz/seeds); a finding fails the target and leaves its input in
# $(FUZZ_BUILD)/findings.
fuzz-run: fuzz
	@for t in $(FUZZ_TARGETS); do \
	  corpus=$(FUZZ_DIR)/corpus/$$t; rm -rf $$corpus; mkdir -p $$corpus $(FUZZ_DIR)/findings; \
	  cp fuzz/seeds/$$t/* $$corpus/; \
	  if [ $$t = dialogue ]; then cp examples/*.txt $$corpus/; fi; \
	  if [ $$t = replies ]; then cp tests/fixtures/design/*.txt tests/fixtures/e2e/*.out $$corpus/; fi; \
	  if [ $$t = plotfile ]; then cp tests/fixtures/e2e/*.plt tests/fixtures/plot/*.plt $$corpus/; fi; \
	  echo "fuzz_$$t: $(FUZZ_SECONDS) s"; \
	  $(FUZZ_DIR)/fuzz_$$t $$corpus -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=20 \
	    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/findings/$$t- \
	    2> $(FUZZ_BUILD)/fuzz_$$t.log || { tail -40 $(FUZZ_BUILD)/fuzz_$$t.log; exit 1; }; \
	  grep -E "stat::number_of_executed_units|Done" $(FUZZ_BUILD)/fuzz_$$t.log | tail -2; \
	done

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(SAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
