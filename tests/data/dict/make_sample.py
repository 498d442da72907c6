#!/usr/bin/env python3
"""Writes sample.txt, the fixed sample of the agreement test: one "category<TAB>password" a line.

Run once and commit the result (the seed keeps it repeatable):
  python3 tests/data/dict/make_sample.py > tests/data/dict/sample.txt
Categories: common (from john-data's list), changed (words and names with capitals, digits for
letters, years, reversal, pairs), pattern (keyboard walks, sequences, repeats, dates) and random
(random characters of several lengths and alphabets).
"""
import random
import re
import string

rng = random.Random(20261215)

common = [l.rstrip("\n") for l in open("/usr/share/john/password.lst", encoding="latin-1")
          if not l.startswith("#!comment")]
common = [p for p in common if p and p.isascii() and p.isprintable() and "\t" not in p]
words = [w.strip() for w in open("/usr/share/dict/american-english", encoding="utf-8")]
words = [w for w in words if w.isascii() and w.isalpha() and w.islower() and 4 <= len(w) <= 9]
names = re.findall(r"^([A-Z]{3,})\s+[0-9.]+\s+[0-9.]+\s+[0-9]+\s*$",
                   open("/usr/share/perl5/Text/Names.pm", encoding="latin-1").read(), re.M)
names = [n.lower() for n in names[:3000]]

LEET = {"a": "4@", "e": "3", "i": "1!", "o": "0", "s": "$5", "t": "7+", "l": "1", "g": "9"}


def leet(w):
    out = []
    for c in w:
        if c in LEET and rng.random() < 0.5:
            out.append(rng.choice(LEET[c]))
        else:
            out.append(c)
    return "".join(out)


def changed():
    base = rng.choice(words if rng.random() < 0.7 else names)
    kind = rng.randrange(8)
    if kind == 0:
        return base.capitalize() + str(rng.randrange(100))
    if kind == 1:
        return leet(base)
    if kind == 2:
        return base + str(rng.randrange(1950, 2030))
    if kind == 3:
        return base[::-1]
    if kind == 4:
        return base + rng.choice(words)
    if kind == 5:
        return leet(base).capitalize() + rng.choice("!@#$%&*?")
    if kind == 6:
        return base.upper() + str(rng.randrange(10))
    return rng.choice(words) + rng.choice(words) + rng.choice(words)


ROWS = ["1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"]


def pattern():
    kind = rng.randrange(5)
    if kind == 0:
        row = rng.choice(ROWS)
        start = rng.randrange(len(row) - 3)
        return row[start:start + rng.randint(4, len(row) - start)]
    if kind == 1:
        alphabet = rng.choice([string.ascii_lowercase, string.digits])
        start = rng.randrange(len(alphabet) - 4)
        text = alphabet[start:start + rng.randint(4, 8)]
        return text[::-1] if rng.random() < 0.3 else text
    if kind == 2:
        unit = "".join(rng.choice(string.ascii_lowercase + string.digits) for _ in range(rng.randint(1, 3)))
        return unit * rng.randint(3, 6)
    if kind == 3:
        d, m, y = rng.randint(1, 28), rng.randint(1, 12), rng.randint(1950, 2025)
        sep = rng.choice(["", "/", ".", "-"])
        return f"{d:02d}{sep}{m:02d}{sep}{y}"
    return rng.choice(words) + str(rng.randint(1950, 2025))


ALPHABETS = [string.ascii_lowercase, string.ascii_lowercase + string.digits,
             string.ascii_letters + string.digits, string.ascii_letters + string.digits + "!@#$%^&*()-_=+"]


def random_password():
    alphabet = rng.choice(ALPHABETS)
    return "".join(rng.choice(alphabet) for _ in range(rng.choice([4, 6, 8, 10, 12, 16, 20])))


rows = [("common", p) for p in rng.sample(common, 400)]
rows += [("changed", changed()) for _ in range(350)]
rows += [("pattern", pattern()) for _ in range(150)]
rows += [("random", random_password()) for _ in range(300)]
for category, password in rows:
    print(f"{category}\t{password}")
