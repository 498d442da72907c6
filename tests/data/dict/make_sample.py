#!/usr/bin/env python3
"""Writes sample.txt, the fixed sample of the agreement test: one "category<TAB>password" a line.

Run once and commit the result (the seed keeps it repeatable):
  python3 tests/data/dict/make_sample.py > tests/data/dict/sample.txt
Categories: common (from john-data's list), changed (words and names with capitals, digits for
letters, years, reversal, pairs), pattern (keyboard walks, sequences, repeats, dates) and random
(random characters of several lengths and alphabets); then walk (keyboard walks down columns and
diagonals, in blocks and back and forth, on QWERTY and AZERTY, some with shift) and appended
(common passwords with digits or symbols appended) and named (names with a year and maybe a
symbol, kept apart because the oracle rates them higher than an attacker who tries names and
years would). The later categories draw from their own seed, so the rows before them stay as
they were.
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


# Keys in rows as typed, each row's keys in columns: the key below another is one column right
# on these slanted rows (1 q a z, 2 w s x). AZERTY's digits need shift: its walks use letters.
QWERTY = ["1234567890", "qwertyuiop", "asdfghjkl;", "zxcvbnm,./"]
QWERTY_SHIFTED = ["!@#$%^&*()", "QWERTYUIOP", "ASDFGHJKL:", "ZXCVBNM<>?"]
AZERTY = ["azertyuiop", "qsdfghjklm", "wxcvbn,;:!"]
AZERTY_SHIFTED = ["AZERTYUIOP", "QSDFGHJKLM", "WXCVBN?./"]

walk_rng = random.Random(20261216)


def column(rows, col, top, length):
    return "".join(rows[top + i][col] for i in range(length))


def walk():
    """Blocks of keys down (or up) columns or along rows, the next block one key over."""
    shifted = walk_rng.random() < 0.2
    azerty = walk_rng.random() < 0.3
    rows = (AZERTY_SHIFTED if shifted else AZERTY) if azerty else (QWERTY_SHIFTED if shifted else QWERTY)
    kind = walk_rng.randrange(4)
    if kind == 0:  # down columns, block after block: qazwsxedc, 1qaz2wsx
        length = walk_rng.randint(2, len(rows))
        top = walk_rng.randrange(len(rows) - length + 1)
        start = walk_rng.randrange(6)
        blocks = [column(rows, start + b, top, length) for b in range(walk_rng.randint(2, 4))]
    elif kind == 1:  # back and forth: zaq12wsx, 1qazxsw2
        length = walk_rng.randint(3, len(rows))
        top = walk_rng.randrange(len(rows) - length + 1)
        start = walk_rng.randrange(6)
        blocks = [column(rows, start + b, top, length) for b in range(walk_rng.randint(2, 3))]
        first = walk_rng.randrange(2)
        blocks = [b[::-1] if i % 2 == first else b for i, b in enumerate(blocks)]
    elif kind == 2:  # along rows, row after row: qweasdzxc
        length = walk_rng.randint(3, 5)
        start = walk_rng.randrange(5)
        top = walk_rng.randrange(len(rows) - 1)
        count = walk_rng.randint(2, len(rows) - top)
        blocks = [rows[top + b][start:start + length] for b in range(count)]
    else:  # a row and its keys one down by turns: 1q2w3e4r5t
        top = walk_rng.randrange(len(rows) - 1)
        start = walk_rng.randrange(4)
        blocks = [rows[top][start + b] + rows[top + 1][start + b] for b in range(walk_rng.randint(3, 6))]
    text = "".join(blocks)
    return text[::-1] if walk_rng.random() < 0.15 else text


FIRST_NAMES = [n for n in re.findall(r"^([A-Z]{3,})\s+[0-9.]+\s+[0-9.]+\s+([0-9]+)\s*$",
                                     open("/usr/share/perl5/Text/Names.pm", encoding="latin-1").read(),
                                     re.M)]
FIRST_NAMES = [n.lower() for n, rank in FIRST_NAMES if int(rank) <= 300]


def appended():
    """A category and a password: a common password or a name with something after it."""
    if walk_rng.random() < 0.5:
        word = walk_rng.choice(common[:1000])
        suffix = walk_rng.choice(["1", "12", "123", "1234", "!", "1!", "123!", "01", "2", "7", "69",
                                  "99", "!!", str(walk_rng.randrange(100)), str(walk_rng.randrange(1000)),
                                  str(walk_rng.randrange(1950, 2026))])
        return "appended", word + suffix
    name = walk_rng.choice(FIRST_NAMES)
    if walk_rng.random() < 0.6:
        name = name.capitalize()
    year = walk_rng.randrange(1950, 2026)
    year = str(year) if walk_rng.random() < 0.7 else f"{year % 100:02d}"
    return "named", name + year + walk_rng.choice(["", "!", "?", "*", "#", "."])


rows = [("common", p) for p in rng.sample(common, 400)]
rows += [("changed", changed()) for _ in range(350)]
rows += [("pattern", pattern()) for _ in range(150)]
rows += [("random", random_password()) for _ in range(300)]
rows += [("walk", walk()) for _ in range(120)]
rows += [appended() for _ in range(120)]
# Misses once reported, kept whatever the seeds draw.
rows += [("walk", p) for p in ["qweasdzxc", "qazwsxedc", "1q2w3e4r5t", "zaq12wsx", "1qazxsw2",
                               "azerty", "wsxedcrfv", "qwe123"]]
rows += [("appended", p) for p in ["password123", "qwerty123"]] + [("named", "Anna1987!")]
for category, password in rows:
    print(f"{category}\t{password}")
