#!/usr/bin/env python3
"""Agreement of Dict.dll's estimator with an independent one (Debian's python3-zxcvbn).

  agreement.py RATER SAMPLE

RATER reads passwords a line each and prints "mark<TAB>password"; SAMPLE holds
"category<TAB>password" lines. Both sides' results become ranks:
  ours:   mark below 60 Dangerous, 60..79 Normal, 80 and above Safe (Korvale's rank table);
  oracle: score 0 or 1 (under about a million guesses) Dangerous, score 2 (under about 10^8)
          Normal, score 3 or 4 Safe; the same guess counts as the mark's bounds (10^6 and 10^8).
Passes when the ranks agree on at least 85 % of the sample and no password of the "common"
category is rated Safe by us. Exits 77 (skipped) when python3-zxcvbn is not installed.
KVL_SHOW_DISAGREEMENTS sets how many disagreements are listed (25).
"""
import os
import subprocess
import sys

REQUIRED_AGREEMENT = 0.85

try:
    from zxcvbn import zxcvbn
except ImportError:
    print("SKIPPED: the oracle python3-zxcvbn is not installed (scripts/install-deps.sh installs it)")
    sys.exit(77)


def our_rank(mark):
    return "Dangerous" if mark < 60 else "Normal" if mark < 80 else "Safe"


def oracle_rank(score):
    return "Dangerous" if score <= 1 else "Normal" if score == 2 else "Safe"


def main():
    rater, sample_path = sys.argv[1], sys.argv[2]
    with open(sample_path, encoding="latin-1") as f:
        sample = [line.rstrip("\n").split("\t", 1) for line in f if line.strip()]
    passwords = [p for _, p in sample]
    out = subprocess.run([rater], input="\n".join(passwords) + "\n", capture_output=True,
                         text=True, encoding="latin-1", check=True).stdout.splitlines()
    if len(out) != len(sample):
        sys.exit(f"the rater gave {len(out)} results for {len(sample)} passwords")

    agree = 0
    by_category = {}
    disagreements = []
    common_safe = []
    for (category, password), line in zip(sample, out):
        mark = int(line.split("\t", 1)[0])
        ours = our_rank(mark)
        theirs = oracle_rank(zxcvbn(password)["score"])
        total, same = by_category.get(category, (0, 0))
        by_category[category] = (total + 1, same + (ours == theirs))
        if ours == theirs:
            agree += 1
        else:
            disagreements.append(f"  {category:8} {password!r}: ours {ours} ({mark}), oracle {theirs}")
        if category == "common" and ours == "Safe":
            common_safe.append(password)

    share = agree / len(sample)
    print(f"ranks agree on {agree} of {len(sample)} passwords ({share:.1%})")
    for category, (total, same) in sorted(by_category.items()):
        print(f"  {category:8} {same}/{total} ({same / total:.1%})")
    print("first disagreements:")
    print("\n".join(disagreements[:int(os.environ.get("KVL_SHOW_DISAGREEMENTS", "25"))]))
    failed = False
    if share < REQUIRED_AGREEMENT:
        print(f"FAILED: agreement below {REQUIRED_AGREEMENT:.0%}")
        failed = True
    if common_safe:
        print(f"FAILED: common passwords rated Safe: {common_safe}")
        failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
