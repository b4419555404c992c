# ORVEL — one command to run, one to test. See README.md.
SHELL := /bin/bash
BUILD := build
JOBS ?= $(shell nproc)
# The project's web site, built into the interface and the host alike.
ADRESSE_SITE ?= https://orvel.fr
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_SORTIE_DIR=$(abspath $(BUILD)) -DORVEL_ADRESSE_SITE=$(ADRESSE_SITE)

.PHONY: all run test bench fuzz dependances interface host tests-hote tests-sanitiseurs tests-interface tests-e2e clean

all: host

dependances:
	@scripts/dependances.sh

interface: dependances
	cd interface && ORVEL_ADRESSE_SITE=$(ADRESSE_SITE) npm run build

host: interface
	cmake -S host -B $(BUILD)/host $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)/host -j $(JOBS)

run: host
	@scripts/lancer.sh

test: host
	@scripts/tests.sh

bench: host
	@scripts/bench.sh

fuzz: dependances
	@scripts/fuzz.sh

clean:
	rm -rf $(BUILD)
