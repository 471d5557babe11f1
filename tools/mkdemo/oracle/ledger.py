"""An accounting database read with dbfread, independently of the C++ code.

A database directory holds FILES.DBF, whose first row with the wanted ALIAS
and an OPEN that is empty or contains "C" names each table: NAME in the
directory PATH (written the Windows way) under the database directory, with
".DBF" added; file names are matched without regard to case. Amounts are
kept as Decimal, so sums are exact.
"""
import os
from decimal import Decimal

from dbfread import DBF


def _find(directory, name):
    """The file of that name in the directory, whatever its case."""
    want = name.lower()
    for entry in os.listdir(directory):
        if entry.lower() == want:
            return os.path.join(directory, entry)
    raise FileNotFoundError(os.path.join(directory, name))


def _table(path):
    return DBF(path, encoding="cp852", char_decode_errors="replace", ignore_missing_memofile=True)


def _dec(value):
    return Decimal(str(value)).quantize(Decimal("0.01")) if value is not None else Decimal(0)


def catalog_file(directory, alias):
    for row in _table(_find(directory, "FILES.DBF")):
        if row["ALIAS"].ljust(4) != alias.ljust(4):
            continue
        if row["OPEN"].strip() and "C" not in row["OPEN"]:
            continue
        sub = row["PATH"].strip().replace("\\", "/")
        where = os.path.join(directory, sub) if sub else directory
        return _find(where.rstrip("/"), row["NAME"].strip() + ".DBF")
    raise KeyError(alias)


class Ledger:
    def __init__(self, directory):
        self.directory = directory
        stat = list(_table(catalog_file(directory, "stat")))
        self.year = stat[0]["DATA"].year
        # (code, unit) -> (function, open)
        self.chart = {}
        for r in _table(catalog_file(directory, "cont")):
            self.chart[(r["CONT"].rstrip(), r["UM"].rstrip())] = (r["FUNCTIA"] or " ", bool(r["DESCH"]))
        # (code, unit) -> [s0db, s0cr, rdb1..12, rcr1..12]
        self.balance = {}
        for r in _table(catalog_file(directory, "cbal")):
            amounts = [_dec(r["S0DB"]), _dec(r["S0CR"])]
            amounts += [_dec(r["RDB%02d" % m]) for m in range(1, 13)]
            amounts += [_dec(r["RCR%02d" % m]) for m in range(1, 13)]
            self.balance[(r["CONT"].rstrip(), r["UM"].rstrip())] = amounts
        self._archive = None
        self._by_debit = None

    def archive(self):
        """The postings (debit, credit, month, value), deleted ones left out."""
        if self._archive is None:
            self._archive = [(r["CONTDB"].rstrip(), r["CONTCR"].rstrip(), int(r["LUNA"]), _dec(r["VAL"]))
                             for r in _table(catalog_file(self.directory, "acm "))]
        return self._archive

    def by_debit(self):
        """The postings summed by debit account, then by credit account and month."""
        if self._by_debit is None:
            self._by_debit = {}
            for d, c, m, v in self.archive():
                entries = self._by_debit.setdefault(d, {})
                entries[(c, m)] = entries.get((c, m), Decimal(0)) + v
        return self._by_debit
