# ORVEL — one command to run, one to test. See README.md.
SHELL := /bin/bash
BUILD := build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# The project's web site, built into the interface and the host alike.
ADRESSE_SITE ?= https://orvel.fr
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_SORTIE_DIR=$(abspath $(BUILD)) -DORVEL_ADRESSE_SITE=$(ADRESSE_SITE)

.PHONY: all run test bench soak fuzz dependances interface host install paquet tests-hote tests-sanitiseurs tests-interface tests-e2e clean

all: host

dependances:
	@scripts/dependances.sh

interface: dependances
	cd interface && ORVEL_ADRESSE_SITE=$(ADRESSE_SITE) npm run build

host: interface
	cmake -S host -B $(BUILD)/host $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)/host -j $(JOBS)

# `make install PREFIX=/usr DESTDIR=/tmp/racine` stages the installation under DESTDIR.
install: host
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)/host --prefix "$(PREFIX)" --strip

# The Debian package, build/orvel_<version>_amd64.deb.
paquet: host
	cmake --build $(BUILD)/host --target package

run: host
	@scripts/lancer.sh

test: host
	@scripts/tests.sh

bench: host
	@scripts/bench.sh

# Long random session on the real window with kills (not in CI). `make soak GRAINE=123` replays a run.
SAUVEGARDES ?= 10000
ARRETS ?= 50
soak: host
	@scripts/soak.sh --sauvegardes $(SAUVEGARDES) --arrets $(ARRETS) $(if $(GRAINE),--graine $(GRAINE))

fuzz: dependances
	@scripts/fuzz.sh

clean:
	rm -rf $(BUILD)
