# make run   builds VARMOLT and starts it on the demo data directory
# make test  builds the programs and the tests and runs every test
# make bench builds the benchmarks (build/bench/*_bench)
# make build builds everything, the benchmarks included
BUILD ?= build
DEMO ?= demo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Release: optimised, without debug information (the build CI and users run);
# developers may ask for BUILD_TYPE=RelWithDebInfo or Debug.
BUILD_TYPE ?= Release

.PHONY: run test tests bench deps configure build programs demo clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

configure: deps $(BUILD)/build.ninja

# Everything but the benchmarks: the programs, the tools and the tests.
tests: configure
	@cmake --build $(BUILD) -j $(JOBS)

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks

build: tests bench

# What `make run` needs: the two programs and mkdemo, without the tests.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target varmolt varmoltu mkdemo

demo: programs
	@[ -f $(DEMO)/FILES.DBF ] || $(BUILD)/tools/mkdemo/mkdemo $(DEMO)

run: demo
	@$(BUILD)/src/app/varmolt/varmolt $(DEMO)

test: tests
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
