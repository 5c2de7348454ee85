# The two commands of the README: `make run` and `make test`. Both install what they need.
NATIVE  := build/native
WINDOWS := build/windows
SANITIZE := build/sanitize
JOBS    ?= $(shell nproc)
# TESTS=OFF builds the programs alone (the reproducibility check's second build does).
TESTS   ?= ON

.PHONY: all deps native windows dist sanitize test run pictures bench fuzz clean

all: native windows

deps:
	@TESTS=$(TESTS) scripts/install-deps.sh

native: deps
	@cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=$(TESTS) >/dev/null
	@cmake --build $(NATIVE) -j $(JOBS)
	@mkdir -p dist && cp $(NATIVE)/cli/torvane-convert dist/

windows: deps
	@cmake -S . -B $(WINDOWS) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=$(TESTS) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake >/dev/null
	@cmake --build $(WINDOWS) -j $(JOBS)
	@mkdir -p dist && if [ -f $(WINDOWS)/app/torvane.exe ]; then cp $(WINDOWS)/app/torvane.exe dist/; fi
	@if [ -f $(WINDOWS)/cli/torvane-convert.exe ]; then cp $(WINDOWS)/cli/torvane-convert.exe dist/; fi

# The release: dist/torvane-<version>-windows-x64.zip and dist/SHA256SUMS.
dist: all
	@python3 scripts/release.py

# The native tests again, built with AddressSanitizer and UBSan; any report fails them.
sanitize: deps
	@cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVANE_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE) -j $(JOBS)

# What runs under Wine may be run a second time if it fails: on a busy machine Wine now and
# then loses a keystroke or fails a program's start. A fault that shows every time still fails.
test: all sanitize dist
	ctest --test-dir $(NATIVE) --output-on-failure -j $(JOBS) -LE e2e
	ctest --test-dir $(NATIVE) --output-on-failure -L e2e --repeat until-pass:2
	ctest --test-dir $(WINDOWS) --output-on-failure --repeat until-pass:2
	UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(SANITIZE) --output-on-failure -j $(JOBS) -LE e2e
	fuzz/run.sh smoke
	python3 -B tests/release/test_release.py && tests/release/reproducible.sh

run: all
	@scripts/run.sh

# The pictures in docs/ of the windows, frames and title bars included, made under Wine, and
# of a timeline page of torvane-convert, taken by headless Chromium.
pictures: all
	@scripts/pictures.sh

bench: native windows
	@scripts/install-deps.sh bench
	@bench/run.sh

# Each fuzz target for FUZZ_SECONDS (3600), side by side up to one per processor; the corpus
# grows in build/fuzz.
fuzz: deps
	@fuzz/run.sh long

clean:
	rm -rf build dist
