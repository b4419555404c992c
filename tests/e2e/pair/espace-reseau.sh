#!/usr/bin/env bash
# Runs a command in a network namespace of its own: loopback up, a veth pair 10.77.0.1 <-> 10.77.0.2 and
# a default route through it, so that WebRTC peers have addresses other than loopback and nothing leaves the machine. Needs root.
set -euo pipefail
if [[ ${ORVEL_ESPACE_RESEAU:-} != 1 ]]; then
  exec unshare --net env ORVEL_ESPACE_RESEAU=1 "$0" "$@"
fi
ip link set lo up
ip link add orvel-a type veth peer name orvel-b
ip addr add 10.77.0.1/24 dev orvel-a
ip addr add 10.77.0.2/24 dev orvel-b
ip link set orvel-a up
ip link set orvel-b up
# Browsers gather candidates on the interface of the default route; it leads nowhere but the pair.
ip route add default via 10.77.0.2 dev orvel-a
exec "$@"
