# make run   builds VARMOLT and starts it on the demo data directory
# make test  builds everything and runs every test
BUILD ?= build
DEMO ?= demo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Release: optimised, without debug information (the build CI and users run);
# developers may ask for BUILD_TYPE=RelWithDebInfo or Debug.
BUILD_TYPE ?= Release

.PHONY: run test deps configure build demo clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

configure: deps $(BUILD)/build.ninja

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@[ -f $(DEMO)/FILES.DBF ] || $(BUILD)/tools/mkdemo/mkdemo $(DEMO)

run: demo
	@$(BUILD)/src/app/varmolt/varmolt $(DEMO)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
