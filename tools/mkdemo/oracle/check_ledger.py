"""Checks a generated accounting database: every account above a leaf holds
the exact roll-up of the value rows below it, each leaf's monthly turnovers
are the sums of its postings, the opening balances and the turnovers
balance, and postings touch open leaf accounts only.

  /usr/bin/python3 check_ledger.py DIR    prints "ok ACCOUNTS POSTINGS" or the faults
"""
import sys
from collections import defaultdict
from decimal import Decimal

from ledger import Ledger


def parent(code, codes):
    p = code.split(".")[0] if "." in code else code[:-1]
    while p and p not in codes:
        p = p[:-1]
    return p or None


def main(directory):
    ledger = Ledger(directory)
    faults = []
    codes = {code for (code, unit) in ledger.chart if unit == ""}
    children = defaultdict(list)
    for code in codes:
        p = parent(code, codes)
        if p:
            children[p].append(code)
    leaves = {code for code in codes if not children[code]}
    # Leaf turnovers against the archive.
    sums = defaultdict(lambda: [Decimal(0)] * 26)
    for debit, credit, month, value in ledger.archive():
        for code, side in ((debit, 2), (credit, 14)):
            if code not in leaves:
                faults.append("posting to %s, which is not a leaf" % code)
            elif not ledger.chart[(code, "")][1]:
                faults.append("posting to the closed account %s" % code)
            sums[code][side + month - 1] += value
    for code in leaves:
        got = ledger.balance[(code, "")][2:]
        if got != sums[code][2:]:
            faults.append("turnovers of %s differ from its postings" % code)
    # Roll-ups.
    def total(code):
        if not children[code]:
            return ledger.balance[(code, "")]
        acc = [Decimal(0)] * 26
        for c in children[code]:
            acc = [a + b for a, b in zip(acc, total(c))]
        if acc != ledger.balance[(code, "")]:
            faults.append("%s is not the roll-up of its accounts" % code)
        return ledger.balance[(code, "")]
    for code in codes:
        if len(code) == 1:
            total(code)
    debit = sum(ledger.balance[(c, "")][0] for c in leaves)
    credit = sum(ledger.balance[(c, "")][1] for c in leaves)
    if debit != credit:
        faults.append("opening balances differ: %s / %s" % (debit, credit))
    if faults:
        print("\n".join(faults[:20]))
        return 1
    print("ok %d %d" % (len(ledger.chart), len(ledger.archive())))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
