#!/usr/bin/env bash
# Builds everything and shows the document tools at work: creates a sample document with kvl and
# reads it back. (The main window will take over this command once it exists.)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset native >/dev/null
cmake --build --preset native -j "${KVL_JOBS:-2}"
kvl=build/native/src/kvl/kvl
sample=build/sample.kvl
password="sample-master"

printf '%s\n%s\n' "$password" '{"items": [
  {"title": "Mail", "user": "anna@example.org", "password": "w7#Lq!9z", "comment": "webmail", "modified": "2026-11-02"},
  {"title": "bank", "user": "anna", "password": "Kt-4410-x", "comment": "card PIN is elsewhere", "modified": "2026-10-15"},
  {"title": "Caf\u00e9 Wi-Fi", "user": "", "password": "espresso2", "comment": "", "modified": "2026-12-01"}
]}' | "$kvl" import "$sample" --user "Anna" --hint "the usual" --need-check --force

echo "--- kvl info $sample"
"$kvl" info "$sample"
echo "--- kvl list $sample"
printf '%s\n' "$password" | "$kvl" list "$sample"
echo "--- kvl export $sample --format csv"
printf '%s\n' "$password" | "$kvl" export "$sample" --format csv
