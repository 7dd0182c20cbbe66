# The two everyday commands: `make run` builds and starts the demo, `make
# test` builds everything and runs every test in the optimised and the
# sanitizer builds. Both install missing Debian packages first.
.PHONY: all run test test-release test-asan test-tsan test-memcheck test-fuzz fuzz bench clean

all:
	cmake --preset release
	cmake --build --preset release

run:
	bash tools/deps.sh run
	cmake --preset release
	cmake --build --preset release --target ombrix
	bash tools/run.sh $(ARGS)

test: test-release test-asan test-tsan test-memcheck test-fuzz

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
MEMCHECK_SKIP = ^(demo_e2e|title_is_reproducible|tarq_install_consumer)$$|^program\.|^snapshot_|golden\.

test-memcheck:
	bash tools/deps.sh test
	cmake --preset release
	cmake --build --preset release
	ctest --test-dir build/release -j8 --output-on-failure -T memcheck \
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
