#!/usr/bin/env bash
# Makes the certificates the tests serve HTTPS with. None is trusted by anything: that is the
# point (a test that needs one trusted says so to the engine, or puts it in place of the system's
# list of authorities in a mount namespace of its own). Run once; the results are committed (test
# keys, not secrets). With names given, makes only those.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name, subject, alternative names, not-before, not-after[, basic constraints]
make_cert() {
  local name=$1 subject=$2 san=$3 start=$4 end=$5 constraints=${6:-CA:FALSE}
  if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " =~ " $name " ]]; then return; fi
  openssl req -new -newkey rsa:2048 -nodes -keyout "$name.key" -subj "$subject" -out "$work/$name.csr" 2>/dev/null
  mkdir -p "$work/ca/newcerts"
  : >"$work/ca/index.txt"
  echo 01 >"$work/ca/serial"
  cat >"$work/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
dir = $work/ca
database = \$dir/index.txt
new_certs_dir = \$dir/newcerts
serial = \$dir/serial
default_md = sha256
policy = any
copy_extensions = none
x509_extensions = ext
[any]
commonName = supplied
[ext]
subjectAltName = $san
basicConstraints = $constraints
CNF
  openssl ca -batch -config "$work/ca.cnf" -selfsign -keyfile "$name.key" -in "$work/$name.csr" \
    -startdate "$start" -enddate "$end" -notext -out "$name.pem" 2>/dev/null
}

wanted=("$@")
make_cert loopback "/CN=127.0.0.1" "IP:127.0.0.1,DNS:localhost" 20240101000000Z 21240101000000Z
make_cert expired "/CN=127.0.0.1" "IP:127.0.0.1,DNS:localhost" 20200101000000Z 20210101000000Z
make_cert wrong-host "/CN=other.example" "DNS:other.example" 20240101000000Z 21240101000000Z
# Many names on one certificate, for servers of several sites behind one test proxy
# (support/named_hosts.h) and for the end-to-end tests, which trust it as an authority.
make_cert names "/CN=a.test" "DNS:a.test,DNS:b.test,DNS:c.test,DNS:sb.scorecardresearch.com" \
  20240101000000Z 21240101000000Z "critical,CA:TRUE"
