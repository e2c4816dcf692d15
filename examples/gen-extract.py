#!/usr/bin/env python3
"""Writes the extracts of the examples: examples/extract.csv (one working day
of a fictional IBM i system, PARISPRD1, with the faults an auditor should
find), examples/clean/extract.csv (a day with nothing to explain) and
examples/dst/extract.csv (the night of the autumn clock change).

The output is fixed: no clock, no randomness, no locale. The CSV files are
committed, so running the examples needs nothing of this script; run it again
after changing it and commit its output with it:

    python3 examples/gen-extract.py
"""
import os

COLUMNS = [
    "record_kind", "entry_type", "entry_timestamp", "sequence_number", "user_name",
    "qualified_job_name", "job_user", "program_library", "program_name", "remote_address",
    "system_name", "object_library", "object_name", "object_type", "receiver_library",
    "receiver_name", "attach_ts", "detach_ts", "key", "value",
    "previous_library", "previous_name",
]


def row(**cells):
    unknown = set(cells) - set(COLUMNS)
    assert not unknown, unknown
    return [cells.get(c, "") for c in COLUMNS]


def csv_line(cells):
    out = []
    for c in cells:
        if any(ch in c for ch in ',"\n\r') or c[:1].isspace():
            c = '"' + c.replace('"', '""') + '"'
        out.append(c)
    return ",".join(out) + "\n"


def db2(day, hh, mm, ss, micro=0):
    return f"{day}-{hh:02d}.{mm:02d}.{ss:02d}.{micro:06d}"


class Journal:
    """Collects change entries, then numbers them in time order the way the
    audit journal does: one sequence across receivers, with gaps where the
    journal holds entries of types the extract does not export."""

    def __init__(self, system, receivers):
        self.system = system
        self.receivers = receivers  # (name, start key, end key) for numbering
        self.events = []
        self.job = 318400

    def next_job(self):
        self.job += 7
        return self.job

    def add(self, when, kind, profile, job, program, lib, name, typ, remote="", prev=None, sort_key=None):
        """when: timestamp text as exported; sort_key: seconds of the day used
        to order entries and choose their receiver."""
        number, user, jobname = job
        self.events.append(dict(
            when=when, key=sort_key, kind=kind, profile=profile,
            job=f"{number}/{user}/{jobname}", job_user=user,
            program=program, lib=lib, name=name, typ=typ, remote=remote, prev=prev))

    def rows(self, first_sequence):
        ordered = sorted(self.events, key=lambda e: e["key"])
        sequence = first_sequence
        out = []
        for i, e in enumerate(ordered):
            sequence += 1 + (i * 7) % 13
            receiver = next(r for r in self.receivers if r[1] <= e["key"] < r[2])[0]
            prev_lib, prev_name = e["prev"] or ("", "")
            out.append(row(
                record_kind="event", entry_type=e["kind"], entry_timestamp=e["when"],
                sequence_number=str(sequence), user_name=e["profile"],
                qualified_job_name=e["job"], job_user=e["job_user"],
                program_library=e["program"][0], program_name=e["program"][1],
                remote_address=e["remote"], system_name=self.system,
                object_library=e["lib"], object_name=e["name"], object_type=e["typ"],
                receiver_library="AUDLIB", receiver_name=receiver,
                previous_library=prev_lib, previous_name=prev_name))
        return out


def meta(key, value, library=""):
    return row(record_kind="meta", key=key, value=value, object_library=library)


# The production objects of PARISPRD1 by library, with their auditing values
# on a well-kept day.
OBJECTS = {
    "ORDLIB": [("ORDENT", "*PGM"), ("ORDPRT", "*PGM"), ("ORDVAL", "*PGM"), ("ORDPRC", "*PGM"),
               ("ORDENTD", "*FILE"), ("ORDPRTF", "*FILE")],
    "ORDDTA": [("ORDHDR", "*FILE"), ("ORDDTL", "*FILE"), ("CUSTMST", "*FILE"), ("ORDHIST", "*FILE")],
    "INVLIB": [("INVUPD", "*PGM"), ("INVRPT", "*PGM"), ("INVRCV", "*PGM"), ("INVALOC", "*PGM"),
               ("INVRPTP", "*FILE")],
    "INVDTA": [("STOCK", "*FILE"), ("WHSMST", "*FILE"), ("ITEMMST", "*FILE"), ("STOCKMV", "*FILE")],
    "FINLIB": [("GLPOST", "*PGM"), ("APINV", "*PGM"), ("ARCASH", "*PGM"), ("FINRPT", "*PGM"),
               ("GLBAL", "*FILE"), ("GLJRN", "*FILE")],
}


def objaudit_rows(values, extra=()):
    out = []
    for lib, objects in OBJECTS.items():
        for name, typ in objects:
            value = values.get((lib, name), "*ALL" if typ == "*PGM" else "*CHANGE")
            out.append(row(record_kind="objaudit", object_library=lib, object_name=name,
                           object_type=typ, value=value))
    for lib, name, typ, value in extra:
        out.append(row(record_kind="objaudit", object_library=lib, object_name=name,
                       object_type=typ, value=value))
    return out


def inventory_rows(counts):
    return [meta("inventory_count", str(counts.get(lib, len(objs))), lib) for lib, objs in OBJECTS.items()]


def sysval_rows(qaudlvl, qaudlvl2):
    return [
        row(record_kind="sysval", key="QAUDCTL", value="*AUDLVL *OBJAUD *NOQTEMP"),
        row(record_kind="sysval", key="QAUDLVL", value=qaudlvl),
        row(record_kind="sysval", key="QAUDLVL2", value=qaudlvl2),
        row(record_kind="sysval", key="QAUDENDACN", value="*NOTIFY"),
    ]


def receiver(name, attach, detach, status):
    return row(record_kind="receiver", receiver_library="AUDLIB", receiver_name=name,
               attach_ts=attach, detach_ts=detach, value=status)


def write(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(csv_line(COLUMNS))
        for r in rows:
            f.write(csv_line(r))


def secs(hh, mm, ss=0):
    return hh * 3600 + mm * 60 + ss


# ---------------------------------------------------------------------------
# Main example: Wednesday 12 March 2025 on PARISPRD1.

def main_example():
    day = "2025-03-12"
    receivers = [
        ("AUDRCV0311", -secs(6, 0), secs(6, 0)),
        ("AUDRCV0312", secs(6, 0), secs(12, 0)),
        ("AUDRCV0314", secs(12, 45), secs(20, 0)),
        ("AUDRCV0315", secs(20, 0), secs(24, 0)),
    ]
    j = Journal("PARISPRD1", receivers)

    def at(hh, mm, ss=0, micro=0):
        return db2(day, hh, mm, ss, micro), secs(hh, mm, ss)

    def add(t, *args, **kw):
        j.add(t[0], *args, sort_key=t[1], **kw)

    crt = ("QSYS", "CRTPF")
    dlt = ("QSYS", "DLTF")
    # Finance batch: the hourly general-ledger posting builds and drops its
    # work file. The job does not run while the system is quiesced at noon.
    for hh in range(24):
        if hh == 12:
            continue
        job = (j.next_job(), "BATCHFIN", "GLHOURLY")
        add(at(hh, 5, 11, 250000), "CO", "BATCHFIN", job, crt, "FINLIB", "GLWRK", "*FILE")
        add(at(hh, 7, 42, 910000), "DO", "BATCHFIN", job, dlt, "FINLIB", "GLWRK", "*FILE")
    # Inventory batch: stock movements are consolidated every half hour of
    # the warehouse shifts.
    for hh in range(6, 21):
        for mm in (20, 50):
            if hh == 12 and mm == 20:
                continue
            job = (j.next_job(), "BATCHINV", "STOCKCONS")
            add(at(hh, mm, 3), "CO", "BATCHINV", job, crt, "INVDTA", "STOCKWK", "*FILE")
            add(at(hh, mm + 4, 58), "DO", "BATCHINV", job, dlt, "INVDTA", "STOCKWK", "*FILE")
    # Nightly reorganisation of the data files, then one restore after a
    # failed reorganisation.
    job = (j.next_job(), "BACKUP", "NIGHTREORG")
    minute = 0
    for lib in ("ORDDTA", "INVDTA", "FINLIB"):
        for name, typ in OBJECTS[lib]:
            if typ != "*FILE" or name == "ORDHIST":
                continue
            add(at(1, 10 + minute, 30), "ZC", "BACKUP", job, ("QSYS", "RGZPFM"), lib, name, typ)
            minute += 3
    add(at(2, 40, 5), "OR", "BACKUP", job, ("QSYS", "RSTOBJ"), "INVDTA", "WHSMST", "*FILE")

    # Order entry release at seven: built in the staging library, the old
    # objects archived, the new ones moved in and given to their owner.
    job = (j.next_job(), "DEPLOY", "REL0312ORD")
    for i, (name, typ) in enumerate([("ORDPRT", "*PGM"), ("ORDPRC", "*PGM"), ("ORDENTD", "*FILE")]):
        add(at(6, 50 + i), "CO", "DEPLOY", job, ("QSYS", "CRTBNDRPG" if typ == "*PGM" else "CRTDSPF"),
            "ORDSTG", name, typ, "10.20.1.5")
        add(at(7, 2 + 4 * i), "OM", "DEPLOY", job, ("QSYS", "MOVOBJ"), "ORDARC", name, typ, "10.20.1.5",
            prev=("ORDLIB", name))
        add(at(7, 3 + 4 * i), "OM", "DEPLOY", job, ("QSYS", "MOVOBJ"), "ORDLIB", name, typ, "10.20.1.5",
            prev=("ORDSTG", name))
        add(at(7, 4 + 4 * i), "ZC", "DEPLOY", job, ("QSYS", "CHGOBJOWN"), "ORDLIB", name, typ, "10.20.1.5")
    # The pricing change to ORDENT, whose last source commit is a merge that
    # resolved a conflict.
    add(at(10, 30, 0, 412000), "ZC", "DEPLOY", (j.next_job(), "DEPLOY", "REL0312ORE"),
        ("DEPLIB", "PROMOTE"), "ORDLIB", "ORDENT", "*PGM", "10.20.1.5")

    # Inventory release in the evening, restored from the release save file.
    job = (j.next_job(), "DEPLOY", "REL0312INV")
    for i, (name, typ) in enumerate([("INVRCV", "*PGM"), ("INVALOC", "*PGM"), ("INVRPTP", "*FILE")]):
        add(at(18, 30 + 2 * i, 12), "OR", "DEPLOY", job, ("QSYS", "RSTOBJ"), "INVLIB", name, typ, "10.20.1.5")
        add(at(18, 31 + 2 * i, 40), "ZC", "DEPLOY", job, ("QSYS", "CHGOBJOWN"), "INVLIB", name, typ,
            "10.20.1.5")
    # Finance release at nine in the evening: programs deleted and recreated.
    job = (j.next_job(), "DEPLOY", "REL0312FIN")
    for i, name in enumerate(("APINV", "FINRPT")):
        add(at(21, 0 + 3 * i, 8), "DO", "DEPLOY", job, ("QSYS", "DLTPGM"), "FINLIB", name, "*PGM", "10.20.1.5")
        add(at(21, 1 + 3 * i, 55), "CO", "DEPLOY", job, ("QSYS", "CRTPGM"), "FINLIB", name, "*PGM", "10.20.1.5")
    # Finance day end: the balance file is changed by the batch.
    add(at(23, 30, 1), "ZC", "BATCHFIN", (j.next_job(), "BATCHFIN", "GLDAYEND"), ("QSYS", "CHGPF"),
        "FINLIB", "GLBAL", "*FILE")

    # What the auditor should find.
    # Claire compiles her morning commit straight into production, under her
    # second profile.
    add(at(9, 12, 30, 118330), "CO", "CDUBOIS2", (j.next_job(), "CDUBOIS2", "QPADEV0004"),
        ("QSYS", "CRTBNDRPG"), "ORDLIB", "ORDVAL", "*PGM", "10.20.1.17")
    # A contractor patches a program whose source Marc wrote.
    add(at(10, 48, 2), "ZC", "KBENALI", (j.next_job(), "KBENALI", "QPADEV0012"),
        ("QSYS", "CHGPGM"), "INVLIB", "INVUPD", "*PGM", "10.20.4.61")
    # Marc restores the stock file himself.
    add(at(11, 20, 44), "OR", "MLEFEVRE", (j.next_job(), "MLEFEVRE", "QPADEV0007"),
        ("QSYS", "RSTOBJ"), "INVDTA", "STOCK", "*FILE", "10.20.2.33")
    # Sophie changes her own program under her test profile.
    add(at(14, 5, 9), "ZC", "SMARTINQA", (j.next_job(), "SMARTINQA", "QPADEV0021"),
        ("QSYS", "CHGPGM"), "FINLIB", "ARCASH", "*PGM", "10.20.5.12")
    # Thomas, lead developer and approver, changes the report he wrote on a
    # branch that was merged without a conflict.
    add(at(15, 30, 0), "ZC", "TBERNARD", (j.next_job(), "TBERNARD", "QPADEV0002"),
        ("QSYS", "CHGPGM"), "INVLIB", "INVRPT", "*PGM", "10.20.1.9")
    # Nadia approves changes; here she applies her own fix.
    add(at(16, 5, 31), "ZC", "NHADDAD", (j.next_job(), "NHADDAD", "QPADEV0015"),
        ("QSYS", "UPDPGM"), "FINLIB", "GLPOST", "*PGM", "10.20.3.8")
    # Approvers and operations at work: no finding.
    add(at(13, 10, 0), "ZC", "EGARNIEROP", (j.next_job(), "EGARNIEROP", "QPADEV0030"),
        ("QSYS", "CHGPF"), "ORDDTA", "ORDDTL", "*FILE", "10.20.3.40")
    add(at(17, 42, 16), "ZC", "LMOREAU", (j.next_job(), "LMOREAU", "QPADEV0018"),
        ("QSYS", "CHGOBJD"), "FINLIB", "GLJRN", "*FILE", "10.20.3.22")
    # The security officer deletes a program that has no source at all, and
    # later restores a finance program outside the release process.
    add(at(3, 12, 7), "DO", "QSECOFR", (j.next_job(), "QSECOFR", "QPADEV0001"),
        ("QSYS", "DLTPGM"), "ORDLIB", "ORDTMP", "*PGM", "10.20.9.44")
    add(at(22, 47, 0), "OR", "QSECOFR", (j.next_job(), "QSECOFR", "QPADEV0001"),
        ("QSYS", "RSTOBJ"), "FINLIB", "GLPOST", "*PGM", "10.20.9.44")
    # An unknown profile over a database connection from outside.
    add(at(19, 58, 3), "ZC", "TMPADMIN", (j.next_job(), "QUSER", "QZDASOINIT"),
        ("QSYS", "QZDASOINIT"), "ORDDTA", "CUSTMST", "*FILE", "203.0.113.77")

    # Developers at work in their own libraries all day: recorded, but
    # outside production, so left out of the report.
    devs = [("CDUBOIS", "ORDDEV", ["ORDENT", "ORDVAL", "ORDPRC"]),
            ("MLEFEVRE", "INVDEV", ["INVUPD", "INVRCV"]),
            ("SMARTIN", "FINDEV", ["ARCASH", "APINV"]),
            ("KBENALI", "INVDEV", ["INVALOC"]),
            ("TBERNARD", "INVDEV", ["INVRPT"])]
    slot = 0
    for hh in (8, 9, 10, 11, 13, 14, 15, 16, 17):
        for profile, lib, programs in devs:
            name = programs[slot % len(programs)]
            t = at(hh, (slot * 11) % 50 + 2, (slot * 17) % 60)
            job = (j.next_job(), profile, "QPADEV00%02d" % (10 + slot % 30))
            kind = "CO" if slot % 3 else "ZC"
            add(t, kind, profile, job, ("QSYS", "CRTBNDRPG" if kind == "CO" else "CHGPGM"), lib, name, "*PGM",
                "10.20.%d.%d" % (1 + slot % 5, 10 + slot % 40))
            slot += 1

    # Three spellings of the same kind of timestamp, as extracts from other
    # tools write them: ISO with a blank, and ISO with an explicit offset.
    events = j.rows(4418300)
    iso_local = {"KBENALI": "2025-03-12 10:48:02", "LMOREAU": "2025-03-12 17:42:16.000"}
    for r in events:
        profile, lib = r[COLUMNS.index("user_name")], r[COLUMNS.index("object_library")]
        if lib in ("INVLIB", "FINLIB") and profile in iso_local:
            r[COLUMNS.index("entry_timestamp")] = iso_local[profile]
        if profile == "TMPADMIN":
            r[COLUMNS.index("entry_timestamp")] = "2025-03-12T18:58:03Z"
        if profile == "NHADDAD":
            r[COLUMNS.index("entry_timestamp")] = "2025-03-12T16:05:31+01:00"

    rows = [
        meta("script_version", "1"),
        meta("window_start", "2025-03-12 00:00:00"),
        meta("window_end", "2025-03-13 00:00:00"),
        meta("observed_at", "2025-03-13-01.15.00.000000"),
        meta("system_name", "PARISPRD1"),
        meta("release", "7.5"),
        meta("ptf_level", "SF99750 level 14"),
        meta("event_count", str(len(events))),
        meta("extracted_by", "QAUDEXT job 412077/AUDITOR/TMEXTRACT"),
        # The receiver of the early afternoon was damaged before it was saved:
        # its entries are lost, and the stretch it held is a gap.
        receiver("AUDRCV0311", "2025-03-11-18.00.00.000000", "2025-03-12-06.00.00.000000", "SAVED"),
        receiver("AUDRCV0312", "2025-03-12-06.00.00.000000", "2025-03-12-12.00.00.000000", "SAVED"),
        receiver("AUDRCV0313", "2025-03-12-12.00.00.000000", "2025-03-12-12.45.00.000000", "DAMAGED"),
        receiver("AUDRCV0314", "2025-03-12-12.45.00.000000", "2025-03-12-20.00.00.000000", "ONLINE"),
        receiver("AUDRCV0315", "2025-03-12-20.00.00.000000", "", "ATTACHED"),
    ]
    # *OBJMGT was dropped from the audit levels; the moves of the morning
    # release were still recorded under the earlier value.
    rows += sysval_rows("*AUTFAIL *CREATE *DELETE *SECURITY *AUDLVL2", "*SAVRST *PGMFAIL")
    rows += objaudit_rows({("ORDDTA", "ORDHIST"): "*NONE", ("FINLIB", "FINRPT"): "*USRPRF"},
                          extra=[("ORDSTG", "ORDPRT", "*PGM", "*NONE"), ("QGPL", "QCLSRC", "*FILE", "*NONE")])
    # The inventory counted a work file of INVDTA that has no auditing row.
    rows += inventory_rows({"INVDTA": 5})
    rows += events
    return rows


# ---------------------------------------------------------------------------
# Clean example: a quiet day on the finance partition FINPRD1.

def clean_example():
    day = "2025-03-14"
    receivers = [("AUDRCV0413", -secs(12, 0), secs(7, 30)), ("AUDRCV0414", secs(7, 30), secs(24, 0))]
    j = Journal("FINPRD1", receivers)

    def add(hh, mm, ss, *args, **kw):
        j.add(db2(day, hh, mm, ss), *args, sort_key=secs(hh, mm, ss), **kw)

    for hh in range(1, 24, 2):
        job = (j.next_job(), "BATCHFIN", "GLPOSTING")
        add(hh, 15, 0, "CO", "BATCHFIN", job, ("QSYS", "CRTPF"), "FINDTA", "GLWRK", "*FILE")
        add(hh, 18, 30, "DO", "BATCHFIN", job, ("QSYS", "DLTF"), "FINDTA", "GLWRK", "*FILE")
    job = (j.next_job(), "DEPLOY", "REL0314FIN")
    add(7, 0, 10, "DO", "DEPLOY", job, ("QSYS", "DLTPGM"), "FINLIB", "APINV", "*PGM", "10.30.1.5")
    add(7, 0, 40, "CO", "DEPLOY", job, ("QSYS", "CRTPGM"), "FINLIB", "APINV", "*PGM", "10.30.1.5")
    add(7, 2, 0, "OM", "DEPLOY", job, ("QSYS", "MOVOBJ"), "FINLIB", "GLPOST", "*PGM", "10.30.1.5",
        prev=("FINSTG", "GLPOST"))
    add(7, 3, 0, "OR", "DEPLOY", job, ("QSYS", "RSTOBJ"), "FINDTA", "GLBAL", "*FILE", "10.30.1.5")
    add(16, 20, 0, "ZC", "LMOREAU", (j.next_job(), "LMOREAU", "QPADEV0018"), ("QSYS", "CHGOBJD"),
        "FINDTA", "GLJRN", "*FILE", "10.30.3.22")
    # The developer works in her own library only.
    add(10, 5, 0, "CO", "SMARTIN", (j.next_job(), "SMARTIN", "QPADEV0021"), ("QSYS", "CRTBNDRPG"),
        "FINDEV", "ARCASH", "*PGM", "10.30.5.12")
    events = j.rows(90210)
    rows = [
        meta("script_version", "1"),
        meta("window_start", "2025-03-14 00:00:00"),
        meta("window_end", "2025-03-15 00:00:00"),
        meta("observed_at", "2025-03-15 00:30:00"),
        meta("system_name", "FINPRD1"),
        meta("release", "7.5"),
        meta("ptf_level", "SF99750 level 14"),
        meta("event_count", str(len(events))),
        receiver("AUDRCV0413", "2025-03-13-12.00.00.000000", "2025-03-14-07.30.00.000000", "SAVED"),
        receiver("AUDRCV0414", "2025-03-14-07.30.00.000000", "", "ATTACHED"),
        row(record_kind="sysval", key="QAUDCTL", value="*AUDLVL *OBJAUD"),
        row(record_kind="sysval", key="QAUDLVL", value="*AUTFAIL *CREATE *DELETE *OBJMGT *SAVRST *SECURITY"),
    ]
    objects = {"FINLIB": [("APINV", "*PGM"), ("GLPOST", "*PGM")],
               "FINDTA": [("GLBAL", "*FILE"), ("GLJRN", "*FILE")]}
    for lib, objs in objects.items():
        for name, typ in objs:
            rows.append(row(record_kind="objaudit", object_library=lib, object_name=name, object_type=typ,
                            value="*CHANGE"))
        rows.append(meta("inventory_count", str(len(objs)), lib))
    return rows + events


# ---------------------------------------------------------------------------
# Clock-change example: the night of 25 to 26 October 2025 on PARISPRD1,
# when 03:00 summer time becomes 02:00 winter time. Readings between 02:00
# and 03:00 happen twice, so they carry their offset.

def dst_example():
    # Seconds from 22:00 on the 25th (+02:00); the window lasts nine hours.
    def local(t):
        """Exported text of the instant t seconds after 2025-10-25T22:00:00+02:00."""
        summer = t < secs(5, 0)  # the clock goes back at 01:00 UTC
        clock = t + (secs(22, 0) if summer else secs(21, 0))
        day = "2025-10-25" if clock < secs(24, 0) else "2025-10-26"
        hh, rest = divmod(clock % secs(24, 0), 3600)
        mm, ss = divmod(rest, 60)
        if hh == 2:
            return f"{day}T02:{mm:02d}:{ss:02d}{'+02:00' if summer else '+01:00'}"
        return db2(day, hh, mm, ss)

    receivers = [("AUDRCV1025", -secs(4, 0), secs(4, 30)), ("AUDRCV1026", secs(4, 30), secs(9, 0))]
    j = Journal("PARISPRD1", receivers)

    def add(t, *args, **kw):
        j.add(local(t), *args, sort_key=t, **kw)

    for hour in range(9):
        job = (j.next_job(), "BATCHFIN", "GLHOURLY")
        add(secs(hour, 5, 11), "CO", "BATCHFIN", job, ("QSYS", "CRTPF"), "FINLIB", "GLWRK", "*FILE")
        add(secs(hour, 7, 42), "DO", "BATCHFIN", job, ("QSYS", "DLTF"), "FINLIB", "GLWRK", "*FILE")
    job = (j.next_job(), "BACKUP", "NIGHTREORG")
    for i, (lib, name) in enumerate([("ORDDTA", "ORDHDR"), ("ORDDTA", "ORDDTL"), ("INVDTA", "STOCK"),
                                     ("INVDTA", "STOCKMV"), ("FINLIB", "GLJRN")]):
        add(secs(4, 10 + 10 * i), "ZC", "BACKUP", job, ("QSYS", "RGZPFM"), lib, name, "*FILE")
    add(secs(5, 25), "OR", "BACKUP", job, ("QSYS", "RSTOBJ"), "INVDTA", "WHSMST", "*FILE")
    # The on-call developer fixes the order program during the second 02:xx,
    # an hour of winter time after the security officer's change in summer
    # time at the same clock reading.
    add(secs(4, 50), "ZC", "QSECOFR", (j.next_job(), "QSECOFR", "QPADEV0001"), ("QSYS", "CHGOBJOWN"),
        "ORDLIB", "ORDPRT", "*PGM", "10.20.9.44")
    add(secs(5, 50), "ZC", "TBERNARD", (j.next_job(), "TBERNARD", "QPADEV0002"), ("QSYS", "UPDPGM"),
        "ORDLIB", "ORDENT", "*PGM", "10.20.1.9")
    events = j.rows(5120400)
    rows = [
        meta("script_version", "1"),
        meta("window_start", "2025-10-25 22:00:00"),
        meta("window_end", "2025-10-26 06:00:00"),
        meta("observed_at", "2025-10-26T07:10:00+01:00"),
        meta("system_name", "PARISPRD1"),
        meta("release", "7.5"),
        meta("ptf_level", "SF99750 level 18"),
        meta("event_count", str(len(events))),
        receiver("AUDRCV1025", "2025-10-25-18.00.00.000000", "2025-10-26T02:30:00+02:00", "SAVED"),
        receiver("AUDRCV1026", "2025-10-26T02:30:00+02:00", "", "ATTACHED"),
    ]
    rows += sysval_rows("*AUTFAIL *CREATE *DELETE *OBJMGT *SAVRST *SECURITY", "*NONE")
    rows += objaudit_rows({})
    rows += inventory_rows({})
    return rows + events


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, "extract.csv"), main_example())
    write(os.path.join(here, "clean", "extract.csv"), clean_example())
    write(os.path.join(here, "dst", "extract.csv"), dst_example())
