"""Checks the correlations of a data directory's statements against the
values stored (RINDAT.DBF, CORB.DBF), reading everything with dbfread.

  /usr/bin/python3 correlation_oracle.py DATADIR [STATEMENT...]

Prints one line "CODS CODC LEFT RIGHT" per correlation that does not hold
(values rounded half up to whole numbers) and finally "failing N". The
sides understood are those the demo statements use: "nr n" or "rd" row
lists joined by "+" and "-", optionally followed by "col c" (column 1
otherwise); relations = # < <= > >=.
"""
import re
import sys
from decimal import Decimal, ROUND_HALF_UP, InvalidOperation

from dbfread import DBF

from ledger import _find


def table(directory, name):
    return DBF(_find(directory, name), encoding="cp852", char_decode_errors="replace")


def number(text):
    try:
        return Decimal(text.strip() or "0")
    except InvalidOperation:
        return Decimal(0)


def side(text, statement, values):
    text = text.strip()
    m = re.fullmatch(r"nr\s+(\S+)", text)
    if m:
        return Decimal(m.group(1))
    m = re.fullmatch(r"rd\s+(.*?)(?:\s+col\s+(\d+))?", text)
    if not m:
        raise ValueError("side not understood: " + text)
    column = int(m.group(2) or 1)
    total, sign = Decimal(0), 1
    for token in re.findall(r"[+-]|[^\s+-]+", m.group(1)):
        if token in "+-":
            sign = 1 if token == "+" else -1
            continue
        total += sign * number(values[(statement, token)][column - 1])
        sign = 1
    return total


HOLDS = {"=": lambda a, b: a == b, "#": lambda a, b: a != b, "<": lambda a, b: a < b,
         "<=": lambda a, b: a <= b, ">": lambda a, b: a > b, ">=": lambda a, b: a >= b}


def main():
    directory, only = sys.argv[1], set(sys.argv[2:])
    values = {}
    for r in table(directory, "RINDAT.DBF"):
        values[(r["CODS"].strip(), r["CODR"].strip())] = [r["C%02d" % n] or "" for n in range(1, 16)]
    failing = 0
    for c in table(directory, "CORB.DBF"):
        statement = c["CODS"].strip()
        if only and statement not in only:
            continue
        whole = lambda x: x.quantize(Decimal(1), rounding=ROUND_HALF_UP)
        left = whole(side(c["ST"], statement, values))
        right = whole(side(c["DR"], statement, values))
        if not HOLDS[c["REL"].strip()](left, right):
            failing += 1
            print(statement, c["CODC"].strip(), left, right)
    print("failing", failing)


if __name__ == "__main__":
    main()
