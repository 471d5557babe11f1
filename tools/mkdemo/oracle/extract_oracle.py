"""Computes every cell of the statements of a data directory from the
accounting databases their periods name, and compares it with the values
extraction stored (RINDAT.DBF), reading everything with dbfread.

  /usr/bin/python3 extract_oracle.py DATADIR [GROUP]

Prints one line per cell that differs (in its text, its status letter or,
when the statement has a unit factor, its rounding mark: the number shown
against the exact one) and finally "ok CELLS" or
"differ N of CELLS". Primary cells are computed from the trial balance and
the ledger archive; derived cells from the values this oracle computed.
The formulas understood are those the demo statements use: account
expressions (word code (+|- [word] code)...), posting expressions
([+|-] rul d = c ((+|-) d = c)... [daca > < # n]) and statement
expressions made of "nr n", "rd" row lists with "la" ranges, "col" column
lists, "+" and "-".
"""
import os
import sys
from decimal import Decimal, ROUND_HALF_UP

from dbfread import DBF

from ledger import Ledger, _find

WORDS = {"sid", "sic", "sfd", "sfc", "sia", "sip", "sfa", "sfp", "rdb", "rcr",
         "rpd", "rpc", "spd", "spa", "spc", "spp", "rfd", "rfc"}
TWO = Decimal("0.01")


def table(directory, name):
    return DBF(_find(directory, name), encoding="cp852", char_decode_errors="replace")


def r2(x):
    return x.quantize(TWO, rounding=ROUND_HALF_UP)


def side(function, debit, credit, which):
    d = r2(debit - credit)
    c = r2(credit - debit)
    if which == "d":
        return d if function == "A" else (max(d, Decimal(0)) if function == "B" else Decimal(0))
    return c if function == "P" else (max(c, Decimal(0)) if function == "B" else Decimal(0))


class Period:
    def __init__(self, start, end, ledger):
        self.ledger = ledger
        self.point = start == end
        self.first = start.month
        self.last = end.month


def account_value(word, code, period, unit=""):
    ledger = period.ledger
    key = (code, unit)
    if key not in ledger.chart:
        return Decimal(0), "CONT INEXISTENT"
    function, is_open = ledger.chart[key]
    if not is_open:
        return Decimal(0), None
    if function not in ("A", "P", "B"):
        return Decimal(0), "CONT FARA FUNCTIE"
    if key not in ledger.balance:
        return Decimal(0), None
    a = ledger.balance[key]
    s0db, s0cr, rdb, rcr = a[0], a[1], a[2:14], a[14:26]
    turn = lambda months, lo, hi: r2(sum((months[m - 1] for m in range(max(lo, 1), min(hi, 12) + 1)), Decimal(0)))
    rpd, rpc = turn(rdb, 1, period.first - 1), turn(rcr, 1, period.first - 1)
    rfd = rpd if period.point else turn(rdb, 1, period.last)
    rfc = rpc if period.point else turn(rcr, 1, period.last)
    values = {
        "sid": s0db, "sic": s0cr,
        "sia": side("B", s0db, s0cr, "d"), "sip": side("B", s0db, s0cr, "c"),
        "rpd": rpd, "rpc": rpc, "rfd": rfd, "rfc": rfc,
        "rdb": Decimal(0) if period.point else turn(rdb, period.first, period.last),
        "rcr": Decimal(0) if period.point else turn(rcr, period.first, period.last),
    }
    for prefix, (d, c) in (("sp", (s0db + rpd, s0cr + rpc)), ("sf", (s0db + rfd, s0cr + rfc))):
        values[prefix + "d"] = side(function, d, c, "d")
        values[prefix + "c"] = side(function, d, c, "c")
        values[prefix + "a"] = side("B", d, c, "d")
        values[prefix + "p"] = side("B", d, c, "c")
    return values[word], None


def posting_sum(debit, credit, period):
    if period.point:
        return Decimal(0)
    total = Decimal(0)
    for d, entries in period.ledger.by_debit().items():
        if not d.startswith(debit):
            continue
        for (c, m), v in entries.items():
            if c.startswith(credit) and period.first <= m <= period.last:
                total += v
    return total


def primary(tokens, period):
    """An account or posting expression; None when it is neither."""
    errors = []
    if "rul" in tokens:
        total, sign, i = Decimal(0), 1, 0
        condition = None
        while i < len(tokens):
            t = tokens[i]
            if t in ("+", "-"):
                sign = 1 if t == "+" else -1
                i += 1
            elif t == "rul":
                i += 1
            elif t == "daca":
                condition = (tokens[i + 1], Decimal(tokens[i + 2]))
                break
            else:
                total += sign * posting_sum(tokens[i], tokens[i + 2], period)
                i += 3
        if condition:
            op, n = condition
            holds = total > n if op == ">" else total < n if op == "<" else total != n
            if not holds:
                total = Decimal(0)
        return total, errors
    if tokens[0] in WORDS:
        total, word, sign = Decimal(0), None, 1
        for t in tokens:
            if t in WORDS:
                word = t
            elif t in ("+", "-"):
                sign = 1 if t == "+" else -1
            else:
                v, e = account_value(word, t, period)
                if e:
                    errors.append(e)
                total += sign * v
        return total, errors
    return None


def key4(code):
    return code.ljust(4)[:4]


def derived(tokens, column, cell_value, rows):
    """A statement expression over the statement's own cells."""
    total = Decimal(0)
    i = 0
    term_sign = 1
    while i < len(tokens):
        t = tokens[i]
        if t in ("+", "-"):
            term_sign = 1 if t == "+" else -1
            i += 1
            continue
        if t == "nr":
            total += term_sign * Decimal(tokens[i + 1])
            i += 2
            continue
        assert t == "rd", t
        i += 1
        row_specs, col_specs = [], []
        sign = 1
        target = row_specs
        while i < len(tokens):
            t = tokens[i]
            if t == "col":
                target, sign = col_specs, 1
                i += 1
                continue
            if t in ("+", "-"):
                if i + 1 < len(tokens) and tokens[i + 1] in ("rd", "nr"):
                    break
                sign = 1 if t == "+" else -1
                i += 1
                continue
            if i + 2 < len(tokens) and tokens[i + 1] == "la":
                target.append((sign, t, tokens[i + 2]))
                i += 3
            else:
                target.append((sign, t, t))
                i += 1
        if not col_specs:
            col_specs = [(1, str(column), str(column))]
        value = Decimal(0)
        for rs, ra, rb in row_specs:
            lo, hi = sorted((key4(ra), key4(rb)))
            for r in rows:
                if lo <= key4(r) <= hi:
                    for cs, ca, cb in col_specs:
                        a, b = int(ca), int(cb)
                        for c in range(min(a, b), max(a, b) + 1):
                            value += rs * cs * cell_value(r, c)
        total += term_sign * value
    return total


def shown(value, width, decimals):
    q = value.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    text = ("%." + str(decimals) + "f") % q if decimals else "%d" % q
    if q == 0:
        text = text.lstrip("-")
    if len(text) > width:
        return None
    return text.rjust(width)


def rounding_mark(shown_value, exact):
    """"+1" when the number shown is greater than the exact one, "-1" when
    smaller, " 0" when equal."""
    return "+1" if shown_value > exact else "-1" if shown_value < exact else " 0"


def main(data_dir, group="A"):
    grsd = next(r for r in table(data_dir, "GRSD.DBF") if r["COD"] == group)
    grsi = next(r for r in table(data_dir, "GRSI.DBF") if r["COD"] == group)
    ledgers, periods = {}, {}
    for n in range(1, 16):
        name = grsd["CP%02d" % n].rstrip()
        if not name or not grsi["DI%02d" % n]:
            continue
        where = grsi["P%02d" % n].strip().replace("\\", "/")
        where = os.path.normpath(os.path.join(data_dir, where))
        if where not in ledgers:
            ledgers[where] = Ledger(where)
        periods[name] = Period(grsi["DI%02d" % n], grsi["DS%02d" % n], ledgers[where])
    factors = {r["COD"]: r["UM_FCT"].strip() for r in table(data_dir, "SITB.DBF")}
    layout = {}
    for r in table(data_dir, "RINDEF.DBF"):
        if r["CODS"].startswith(group):
            layout.setdefault(r["CODS"], []).append(r)
    stored = {}
    for r in table(data_dir, "RINDAT.DBF"):
        stored[(r["CODS"], key4(r["CODR"]))] = r
    compared, faults = 0, []
    for statement in sorted(layout):
        rows = sorted(layout[statement], key=lambda r: (key4(r["CODR"]).encode("cp852"), r["TIP"]))
        factor = Decimal(factors.get(statement, "") or "1") if factors.get(statement, "") else None
        data_rows = [key4(r["CODR"]) for r in rows if r["TIP"] == "D"]
        texts = {}
        pending = []
        for column in range(1, 16):
            heading = None
            for r in rows:
                cell = r["C%02d" % column]
                if r["TIP"] != "D":
                    heading = cell
                    continue
                if heading is None or not heading[:160].strip():
                    continue
                width, decimals = int(heading[161:164]), int(heading[164])
                period = periods[heading[180:200].rstrip()]
                tokens = cell.strip().split()
                row = key4(r["CODR"])
                if not tokens:
                    continue
                if r["PRIM"][column - 1] == "1":
                    pending.append((row, column, tokens, width, decimals))
                    continue
                result = primary(tokens, period)
                # A statement expression without "rd" (a constant) is primary too.
                value, errors = result if result is not None else (derived(tokens, column, lambda r, c: 0, []), [])
                if factor is not None:
                    value = value * factor
                texts[(row, column)] = (shown(value, width, decimals), errors, value)

        def cell_value(row, column):
            text = texts.get((row, column), ("", []))[0]
            return Decimal(text) if text and text.strip() else Decimal(0)

        for _ in range(12):
            changed = False
            for row, column, tokens, width, decimals in pending:
                value = derived(tokens, column, cell_value, data_rows)
                text = (shown(value, width, decimals), [], value)
                if texts.get((row, column), (None, None))[:2] != text[:2]:
                    changed = True
                texts[(row, column)] = text
            if not changed:
                break
        for (row, column), (text, errors, exact) in sorted(texts.items()):
            compared += 1
            record = stored.get((statement, row))
            if record is None:
                faults.append("%s %s: no values record" % (statement, row))
                continue
            got = record["C%02d" % column].rstrip()
            status = record["TR"].ljust(15)[column - 1]
            want = text.rstrip() if text else None
            if want is None:
                ok = "*" in got and status == "?"
            else:
                ok = got == want and status == ("?" if errors else " ")
            if not ok:
                faults.append("%s %s col %d: stored %r status %r, computed %r %s" %
                              (statement, row, column, got, status, want, errors))
            elif want is not None:
                mark = record["ROT"].ljust(30)[2 * column - 2:2 * column]
                expected = rounding_mark(Decimal(want), exact) if factor is not None else " 0"
                if mark != expected:
                    faults.append("%s %s col %d: rounding mark %r, %s against %s gives %r" %
                                  (statement, row, column, mark, want.strip(), exact, expected))
    for f in faults[:40]:
        print(f)
    if faults:
        print("differ %d of %d" % (len(faults), compared))
        return 1
    print("ok %d" % compared)
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
