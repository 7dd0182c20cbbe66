# The two everyday commands: `make run` builds and starts the demo, `make
# test` builds everything and runs every test in the optimised and the
# sanitizer builds. Both install missing Debian packages first.
.PHONY: all run test test-release test-asan test-tsan test-scalar test-memcheck test-fuzz fuzz bench clean

# Builds and tests run as many jobs as this process has cores (nproc counts
# those it may run on: taskset, a container's share), unless
# CMAKE_BUILD_PARALLEL_LEVEL or CTEST_PARALLEL_LEVEL is set; the presets
# carry no count of their own, so cmake --build and ctest read these.
OMBRIX_JOBS := $(shell nproc 2>/dev/null || echo 1)
CMAKE_BUILD_PARALLEL_LEVEL ?= $(OMBRIX_JOBS)
CTEST_PARALLEL_LEVEL ?= $(OMBRIX_JOBS)
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL

all:
	cmake --preset release
	cmake --build --preset release

# Builds both programs and the GL front end (the library with them), so that
# `cmake --install build/release` finds every target it installs after it.
run:
	bash tools/deps.sh run
	cmake --preset release
	cmake --build --preset release --target ombrix ombrix-snapshot tarq_gl
	bash tools/run.sh $(ARGS)

test: test-release test-asan test-tsan test-scalar test-memcheck test-fuzz test-cross test-web check-style

test-release:
	bash tools/deps.sh test
	cmake --preset release
	cmake --build --preset release
	ctest --preset release

test-asan:
	bash tools/deps.sh test
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# The golden scenes and frames with the scalar code forced in place of the
# SSE2 paths (TARQ_FORCE_SCALAR) on this machine: the code that targets
# without SSE2 run, compared bit for bit by ombrix-exact.
test-scalar:
	cmake -S . -B build/scalar -DCMAKE_BUILD_TYPE=Release -DTARQ_FORCE_SCALAR=ON -DOMBRIX_DEMO=OFF -DOMBRIX_TOOLS=OFF \
	  -DOMBRIX_TESTS=OFF -DOMBRIX_BENCH=OFF -DOMBRIX_EXAMPLES=OFF -DOMBRIX_EXACT=ON -DOMBRIX_EXACT_TARGET=scalar
	cmake --build build/scalar
	ctest --test-dir build/scalar --output-on-failure

# The golden scenes and frames and the examples' pictures built and compared
# on x86-64 with gcc and clang; aarch64 (gcc and clang), s390x, i686,
# riscv64, ppc64el and armhf under qemu-user; Windows x86-64 under wine; and
# WebAssembly under node, without and with threads (docs/portability.md);
# test-cross-TARGET runs one.
CROSS_TARGETS = gcc clang aarch64 s390x i686 wasm wasm-mt riscv64 ppc64el armhf windows aarch64-clang
.PHONY: test-cross $(addprefix test-cross-,$(CROSS_TARGETS))
test-cross:
	bash tools/cross.sh $(CROSS_TARGETS)
$(addprefix test-cross-,$(CROSS_TARGETS)):
	bash tools/cross.sh $(@:test-cross-%=%)

# The threaded tests under ThreadSanitizer: the worker pool, the golden
# scenes at every thread count and a few golden frames (the preset's filter).
test-tsan:
	bash tools/deps.sh test
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan

# The unit tests of the optimised build under valgrind's memcheck: any
# invalid access, use of an uninitialised value or definite, indirect or
# possible leak fails the test. Left out: the tests that run the program in
# X or as child processes, the install test, and those labelled
# no_memcheck (the resident-memory test).
MEMCHECK_OPTIONS = --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible \
  --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes --num-callers=30
MEMCHECK_SKIP = ^(demo_e2e|title_is_reproducible|tarq_[a-z]*_consumer|tarq_standalone_configure|man_ombrix_snapshot|test_names|tarq_symbols|tarq_version|example_.*|demo_installed)$$|^Program\.|^Snapshot[A-Z]|^Table/GoldenFrames\.

test-memcheck:
	bash tools/deps.sh test
	cmake --preset release
	cmake --build --preset release
	ctest --test-dir build/release --output-on-failure -T memcheck \
	  --overwrite MemoryCheckCommand="$$(command -v valgrind)" --overwrite "MemoryCheckCommandOptions=$(MEMCHECK_OPTIONS)" \
	  -E '$(MEMCHECK_SKIP)' -LE no_memcheck

# Each fuzz target for about a minute (the CI run), or for SECONDS.
test-fuzz:
	bash tools/fuzz.sh 60

SECONDS ?= 1800
fuzz:
	bash tools/fuzz.sh $(SECONDS)

bench:
	bash tools/deps.sh bench
	cmake --preset release
	cmake --build --preset release --target benchmarks
	bash tools/bench.sh

clean:
	rm -rf build

# docs/benchmarks/*.png: the mesh scenes beside llvmpipe, time per frame
# against window size, drawn by gnuplot from the JSON files of a `make
# bench` run (BENCH_JSON, default the newest pair in bench/results).
BENCH_JSON ?= $(lastword $(sort $(wildcard bench/results/*-frame.json))) $(lastword $(sort $(wildcard bench/results/*-lp1.json))) $(lastword $(sort $(wildcard bench/results/*-gl*-charts.json)))
.PHONY: bench-charts
bench-charts:
	bash tools/deps.sh charts
	python3 tools/bench_charts.py docs/benchmarks $(BENCH_JSON)

# The README's pictures, docs/frame.png and docs/slime.gif, rendered by
# ombrix-snapshot without a display (see the README).
.PHONY: pictures
pictures:
	bash tools/deps.sh run
	cmake --preset release
	cmake --build --preset release --target ombrix-snapshot
	bash tools/pictures.sh build/release/src/demo/ombrix-snapshot

# docs/gallery/*.png: the golden scenes at 320x240 (see the README)
.PHONY: gallery
gallery:
	cmake --preset release
	cmake --build --preset release --target gallery
	build/release/tools/golden/gallery docs/gallery

# The demo for web browsers (see docs/web.md): `make web` builds the static
# folder build/web, `make web-serve` serves it on 127.0.0.1 (PORT, default
# 8000; 0 picks a free one), `make test-web` checks it in headless Chromium.
.PHONY: web web-serve test-web
PORT ?= 8000
web:
	bash tools/deps.sh web
	bash web/build.sh

web-serve: web
	python3 web/serve.py build/web $(PORT)

test-web:
	bash tools/deps.sh test
	bash web/build.sh
	python3 tests/web/test_browser.py build/web tests/frames/frames.txt tests/frames/ref build/web-test

# docs/examples/*.png: the pictures of the tarq examples (see the README)
.PHONY: example-pictures
example-pictures:
	cmake --preset release
	cmake --build --preset release --target example_triangle example_cube
	bash tools/example_pictures.sh build/release/examples

# Line coverage of the library by the tests (GCC's --coverage, Debian's
# gcovr); the consumer tests, which build the library again, are left out,
# and so is the file-size-limit test, whose limit also stops the program
# writing its coverage counts. The counters are updated atomically, since
# the worker threads run the same code.
.PHONY: coverage
coverage:
	bash tools/deps.sh coverage
	cmake --preset coverage
	cmake --build --preset coverage
	find build/coverage -name '*.gcda' -delete
	ctest --test-dir build/coverage --output-on-failure -LE consumer -E '^SnapshotFiles\.a_full_disk_keeps_the_old_file$$'
	gcovr --root . --filter 'src/tarq/' --print-summary build/coverage > build/coverage/summary.txt
	tail -3 build/coverage/summary.txt

# The code's layout (.clang-format) and clang-tidy's checks (.clang-tidy)
# over the release build's sources.
.PHONY: check-style
check-style:
	bash tools/deps.sh style
	cmake --preset release
	bash tools/check_style.sh build/release

# docs/capabilities/*.png: scenes drawn by tarq without and with clipping,
# perspective correction and sub-pixel precision, and by Mesa's llvmpipe
# (see docs/capabilities.md)
.PHONY: capability-pictures
capability-pictures:
	bash tools/deps.sh test
	cmake --preset release
	cmake --build --preset release --target capability_pictures
	bash tools/capability_pictures.sh build/release/tests/mesa/capability_pictures
