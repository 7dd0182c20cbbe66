# The two everyday commands: `make run` builds and starts the demo, `make
# test` builds everything and runs every test in the optimised and the
# sanitizer builds. Both install missing Debian packages first.
.PHONY: all run test test-release test-asan bench clean

all:
	cmake --preset release
	cmake --build --preset release

run:
	bash tools/deps.sh run
	cmake --preset release
	cmake --build --preset release --target ombrix
	bash tools/run.sh $(ARGS)

test: test-release test-asan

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

bench:
	bash tools/deps.sh bench
	cmake --preset release
	cmake --build --preset release --target benchmarks
	bash tools/bench.sh

clean:
	rm -rf build

# The README's pictures, docs/frame.png and docs/slime.gif, rendered by
# ombrix-snapshot without a display (see docs/snapshot.md).
.PHONY: pictures
pictures:
	bash tools/deps.sh run
	cmake --preset release
	cmake --build --preset release --target ombrix-snapshot
	bash tools/pictures.sh build/release/src/demo/ombrix-snapshot
