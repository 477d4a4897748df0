#!/usr/bin/env bash
# Makes the certificates the tests serve HTTPS with. None is trusted by anything: that is the
# point. Run once; the results are committed (test keys, not secrets).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name, subject, alternative names, not-before, not-after
make_cert() {
  local name=$1 subject=$2 san=$3 start=$4 end=$5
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
basicConstraints = CA:FALSE
CNF
  openssl ca -batch -config "$work/ca.cnf" -selfsign -keyfile "$name.key" -in "$work/$name.csr" \
    -startdate "$start" -enddate "$end" -notext -out "$name.pem" 2>/dev/null
}

make_cert loopback "/CN=127.0.0.1" "IP:127.0.0.1,DNS:localhost" 20240101000000Z 21240101000000Z
make_cert expired "/CN=127.0.0.1" "IP:127.0.0.1,DNS:localhost" 20200101000000Z 20210101000000Z
make_cert wrong-host "/CN=other.example" "DNS:other.example" 20240101000000Z 21240101000000Z
