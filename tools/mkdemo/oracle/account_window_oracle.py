"""The balance screens of the account look-up window, computed from an
accounting database read with dbfread: one line per open account of the
chart, in the chart's index order (account, then unit), as the window lists
them at first.

  /usr/bin/python3 account_window_oracle.py DBDIR FIRST_MONTH LAST_MONTH

  -|CODE|UNIT                an open account with no balance screen (no
                             function A, P or B)
  Q|CODE|UNIT|LABEL|HEADING|D6|C6|D8|C8|D9|C9|D10|C10|D12|C12|D15|C15|D16|C16|D17|C17

LABEL and HEADING are "Sold" and "Debit" for a value account, "Stoc" and
"Intrat" for a quantity account (one with a unit); Dn and Cn are the
figures of screen row n with two decimals, for the months FIRST_MONTH to
LAST_MONTH of the database's year (unit factor 1).
"""
import datetime
import sys

from extract_oracle import Period, account_value
from ledger import Ledger

ROWS = [("sid", "sic", None, None), ("rpd", "rpc", None, None), ("sid", "sic", "rpd", "rpc"),
        ("spd", "spc", None, None), ("rdb", "rcr", None, None), ("rfd", "rfc", None, None),
        ("sid", "sic", "rfd", "rfc"), ("sfd", "sfc", None, None)]


def main(directory, first, last):
    ledger = Ledger(directory)
    period = Period(datetime.date(ledger.year, first, 1), datetime.date(ledger.year, last, 28), ledger)
    keys = sorted(ledger.chart, key=lambda k: k[0].ljust(11) + k[1].ljust(3))
    for code, unit in keys:
        function, is_open = ledger.chart[(code, unit)]
        if not is_open:
            continue
        if function not in ("A", "P", "B"):
            print("-|%s|%s" % (code, unit))
            continue
        value = lambda word: account_value(word, code, period, unit)[0] if word else 0
        fields = ["Q", code, unit, "Stoc" if unit else "Sold", "Intrat" if unit else "Debit"]
        for debit, credit, debit_plus, credit_plus in ROWS:
            fields.append("%.2f" % (value(debit) + value(debit_plus)))
            fields.append("%.2f" % (value(credit) + value(credit_plus)))
        print("|".join(fields))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
