"""Independent statistics of an analysis result table, for the tests.

  stats_peer.py PATH HAVETOTAL ITEMS
  stats_peer.py read PATH   prints the records as JSON lists of texts:
                            numbers in plain decimal notation without
                            trailing zeros, texts trimmed, blank fields ""

Reads the table with python3-dbf, finds the data rows (the last record
whose LN is not 0 ends them; the first record is left out when HAVETOTAL is
1; a table of one record has that one row), and prints as JSON, for the
first ITEMS items (field 5 onwards): sum, mean, population standard
deviation, maximum and minimum per item, and the matrix of Pearson
correlation coefficients (0 for a constant item), all computed by Python's
statistics module.
"""
import json
import math
import statistics
import sys

import dbf


def number(v):
    if v is None:
        return 0.0
    if isinstance(v, str):
        v = v.strip()
        return float(v) if v else 0.0
    return float(v)


def main(path, have_total, items):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    names = table.field_names
    records = [[rec[n] for n in names] for rec in table]
    table.close()
    ln = [n.upper() for n in names].index('LN')
    if len(records) == 1:
        last = 1
    else:
        last = 0
        for i, r in enumerate(records):
            if number(r[ln]) != 0:
                last = i + 1
    first = 1 if have_total else 0
    count = max(0, min(last - first, len(records) - first))
    rows = records[first:first + count]
    columns = [[number(r[4 + c]) if 4 + c < len(names) else 0.0 for r in rows] for c in range(items)]
    out = {'rows': count, 'stats': [], 'correlation': []}
    if count:
        for x in columns:
            out['stats'].append([math.fsum(x), statistics.fmean(x), statistics.pstdev(x), max(x), min(x)])
        for a in columns:
            row = []
            for b in columns:
                try:
                    row.append(statistics.correlation(a, b))
                except statistics.StatisticsError:
                    row.append(0.0)
            out['correlation'].append(row)
    sys.stdout.write(json.dumps(out))


def text(v):
    if v is None:
        return ''
    if isinstance(v, (int, float)):
        t = ('%.10f' % v).rstrip('0').rstrip('.')
        return '0' if t in ('', '-0') else t
    return str(v).strip()


def read(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    rows = [[text(rec[n]) for n in table.field_names] for rec in table]
    table.close()
    sys.stdout.write(json.dumps(rows))


if __name__ == '__main__':
    if sys.argv[1] == 'read':
        read(sys.argv[2])
    else:
        main(sys.argv[1], sys.argv[2] == '1', int(sys.argv[3]))
