#!/usr/bin/env python3
"""Agreement of Dict.dll's estimator with an independent one (Debian's python3-zxcvbn).

  agreement.py RATER SAMPLE

RATER reads passwords a line each and prints "mark<TAB>password"; SAMPLE holds
"category<TAB>password" lines. Both sides' results become ranks:
  ours:   mark below 60 Dangerous, 60..79 Normal, 80 and above Safe (Korvale's rank table);
  oracle: score 0 or 1 (under about a million guesses) Dangerous, score 2 (under about 10^8)
          Normal, score 3 or 4 Safe; the same guess counts as the mark's bounds (10^6 and 10^8).
Passes when the ranks agree and the marks follow the oracle's guess counts (Spearman's rank
correlation) at least as well as REQUIRED says, on the whole sample and without the "named" rows
(names with a year, which the oracle rates higher than an attacker who tries names with years
would, so they hide how the rest agrees), when no password of the "common" category is rated Safe
by us and neither is any password the oracle scores 0 (under about a thousand guesses).
Exits 77 (skipped) when python3-zxcvbn is not installed.
KVL_SHOW_DISAGREEMENTS sets how many disagreements are listed (25).
"""
import os
import subprocess
import sys

# The least share of agreeing ranks and the least correlation: the values measured on this sample
# when last changed (whole 85.3 % and 0.941, without the named rows 87.1 % and 0.946), less a
# small margin, so that a change that rates worse fails.
REQUIRED = {"whole sample": (0.848, 0.936), "without named": (0.866, 0.941)}

try:
    from zxcvbn import zxcvbn
except ImportError:
    print("SKIPPED: the oracle python3-zxcvbn is not installed (scripts/install-deps.sh installs it)")
    sys.exit(77)


def our_rank(mark):
    return "Dangerous" if mark < 60 else "Normal" if mark < 80 else "Safe"


def oracle_rank(score):
    return "Dangerous" if score <= 1 else "Normal" if score == 2 else "Safe"


def ranks(values):
    """Each value's rank from 1, ties given the mean of the ranks they share."""
    order = sorted(range(len(values)), key=lambda i: values[i])
    result = [0.0] * len(values)
    start = 0
    while start < len(order):
        end = start
        while end + 1 < len(order) and values[order[end + 1]] == values[order[start]]:
            end += 1
        for k in range(start, end + 1):
            result[order[k]] = (start + end) / 2 + 1
        start = end + 1
    return result


def spearman(xs, ys):
    rx, ry = ranks(xs), ranks(ys)
    mx, my = sum(rx) / len(rx), sum(ry) / len(ry)
    cov = sum((a - mx) * (b - my) for a, b in zip(rx, ry))
    vx = sum((a - mx) ** 2 for a in rx)
    vy = sum((b - my) ** 2 for b in ry)
    return cov / (vx * vy) ** 0.5


def main():
    rater, sample_path = sys.argv[1], sys.argv[2]
    with open(sample_path, encoding="latin-1") as f:
        sample = [line.rstrip("\n").split("\t", 1) for line in f if line.strip()]
    passwords = [p for _, p in sample]
    out = subprocess.run([rater], input="\n".join(passwords) + "\n", capture_output=True,
                         text=True, encoding="latin-1", check=True).stdout.splitlines()
    if len(out) != len(sample):
        sys.exit(f"the rater gave {len(out)} results for {len(sample)} passwords")

    rows = []  # category, our rank, the oracle's rank, our mark, the oracle's guesses
    by_category = {}
    disagreements = []
    common_safe = []
    trivial_safe = []
    for (category, password), line in zip(sample, out):
        mark = int(line.split("\t", 1)[0])
        ours = our_rank(mark)
        oracle = zxcvbn(password)
        theirs = oracle_rank(oracle["score"])
        rows.append((category, ours, theirs, mark, oracle["guesses_log10"]))
        total, same = by_category.get(category, (0, 0))
        by_category[category] = (total + 1, same + (ours == theirs))
        if ours != theirs:
            disagreements.append(f"  {category:8} {password!r}: ours {ours} ({mark}), oracle {theirs}")
        if category == "common" and ours == "Safe":
            common_safe.append(password)
        if oracle["score"] == 0 and ours == "Safe":
            trivial_safe.append(password)

    failed = False
    for subset, (least_share, least_correlation) in REQUIRED.items():
        chosen = [r for r in rows if subset == "whole sample" or r[0] != "named"]
        agree = sum(ours == theirs for _, ours, theirs, _, _ in chosen)
        share = agree / len(chosen)
        correlation = spearman([r[3] for r in chosen], [r[4] for r in chosen])
        print(f"{subset}: ranks agree on {agree} of {len(chosen)} passwords ({share:.1%}); "
              f"Spearman's correlation of the marks with the oracle's guesses {correlation:.3f}")
        if share < least_share:
            print(f"FAILED: agreement below {least_share:.1%}")
            failed = True
        if correlation < least_correlation:
            print(f"FAILED: correlation below {least_correlation}")
            failed = True
    for category, (total, same) in sorted(by_category.items()):
        print(f"  {category:8} {same}/{total} ({same / total:.1%})")
    print("first disagreements:")
    print("\n".join(disagreements[:int(os.environ.get("KVL_SHOW_DISAGREEMENTS", "25"))]))
    if common_safe:
        print(f"FAILED: common passwords rated Safe: {common_safe}")
        failed = True
    if trivial_safe:
        print(f"FAILED: passwords the oracle scores 0 rated Safe: {trivial_safe}")
        failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
