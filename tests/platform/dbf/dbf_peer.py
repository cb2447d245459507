"""Independent DBF peer for the table engine's interop tests (python3-dbf).

  dbf_peer.py read PATH    prints the table as JSON (fields, records)
  dbf_peer.py write PATH   writes a FoxPro table (cp936) with known contents
  dbf_peer.py set PATH RECNO FIELD TEXT   changes one text field of record
                           RECNO (from 1) in place
  dbf_peer.py numbers PATH SEED   writes a dBASE table of random numbers in
                           N fields of several widths and decimals, and prints
                           the values it wrote (as it reads them back) as JSON
"""
import datetime
import json
import sys

import dbf


def read(path):
    table = dbf.Table(path)
    table.open(dbf.READ_ONLY)
    fields = []
    for name in table.field_names:
        info = table.field_info(name)
        fields.append([name.upper(), chr(info.field_type) if isinstance(info.field_type, int) else str(info.field_type),
                       info.length, info.decimal])
    records = []
    for rec in table:
        values = []
        for name in table.field_names:
            v = rec[name]
            if isinstance(v, datetime.date):
                v = v.strftime('%Y%m%d')
            elif v is not None and not isinstance(v, (str, bool, int, float)):
                v = str(v)
            values.append(v)
        records.append({'deleted': bool(dbf.is_deleted(rec)), 'values': values})
    result = {'count': len(table), 'codepage': table.codepage.name, 'fields': fields, 'records': records}
    table.close()
    sys.stdout.write(json.dumps(result, ensure_ascii=True))


def write(path):
    table = dbf.Table(path, 'CODE C(6); NAME C(12); AMOUNT N(12,2); QTY N(5,0); DAY D; OK L; NOTE M',
                      dbf_type='fp', codepage='cp936')
    table.open(dbf.READ_WRITE)
    table.append(('A01', '北京市', 1234.5, 7, datetime.date(2024, 1, 31), True, '第一行备注'))
    table.append(('A02', 'Shanghai', -0.25, -3, None, False, ''))
    table.append(('A03', '天津', 0, 0, datetime.date(1999, 12, 31), None, '长备注' * 200))
    table.append(('A04', 'gone', 1, 1, datetime.date(2000, 2, 29), True, 'x'))
    dbf.delete(table[3])
    table.close()


def numbers(path, seed):
    import random
    rng = random.Random(int(seed))
    shapes = [(1, 0), (3, 0), (5, 2), (8, 3), (10, 2), (12, 2), (15, 4), (18, 6), (19, 0), (19, 9)]
    field_list = '; '.join('F%d N(%d,%d)' % (i, w, d) for i, (w, d) in enumerate(shapes))
    table = dbf.Table(path, field_list, dbf_type='db3')
    table.open(dbf.READ_WRITE)
    for _ in range(300):
        row = []
        for w, d in shapes:
            room = w - (d + 1 if d else 0) - 2  # integer digits the peer takes with a sign
            digits = rng.randint(0, max(room, 0))
            value = rng.randint(0, 10 ** digits - 1) + rng.randint(0, 10 ** d - 1) / 10 ** d
            row.append(-value if value and rng.random() < 0.4 else value)
        table.append(tuple(row))
    table.close()
    table.open(dbf.READ_ONLY)
    out = [[float(rec[name]) for name in table.field_names] for rec in table]
    table.close()
    sys.stdout.write(json.dumps(out))


def set_field(path, recno, field, text):
    table = dbf.Table(path)
    table.open(dbf.READ_WRITE)
    with table[int(recno) - 1] as rec:
        rec[field.lower()] = text
    table.close()


if __name__ == '__main__':
    if sys.argv[1] == 'set':
        set_field(*sys.argv[2:6])
    elif sys.argv[1] == 'numbers':
        numbers(sys.argv[2], sys.argv[3])
    else:
        {'read': read, 'write': write}[sys.argv[1]](sys.argv[2])
