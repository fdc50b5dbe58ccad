# Cadmostel: make run | make test | make bench
BUILD ?= build
JOBS ?= $(shell nproc)
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_DIR ?= $(HOME)/.cache/ccache
# Clones in other folders share the cache: paths relative to the clone, the build folder not hashed.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@tools/deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/build.ninja

# Everything: the program, its tests, tools and benchmarks.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program and what it links, nothing else.
run: configure
	cmake --build $(BUILD) --target cadmostel -j $(JOBS)
	$(BUILD)/bin/Cadmostel

test: build
	@start=$$(date +%s); \
	tools/with-pg.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS); rc=$$?; \
	echo "make test: $$(( $$(date +%s) - start )) s"; exit $$rc

# Figures pay their commits: the cluster flushes as a server in use does.
bench: build
	CADMOSTEL_PG_DURABLE=1 tools/with-pg.sh tools/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
