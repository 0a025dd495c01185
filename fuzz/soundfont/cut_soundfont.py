#!/usr/bin/env python3
"""Cuts a real soundfont down to a small one with the same kind of tables, for the fuzzer's seeds.

Usage: cut_soundfont.py SOURCE.sf2 OUT.sf2 [PRESETS]

Keeps the PRESETS (default 2) presets with the fewest zones, the instruments they use and the
samples those use, every table entry as it is but for the indices, which are renumbered; each
sample keeps its first 48 points, its loop moved inside them. The result is a few kilobytes."""

import struct
import sys

POINTS = 48
RECORD = {"phdr": 38, "pbag": 4, "pmod": 10, "pgen": 4, "inst": 22, "ibag": 4, "imod": 10, "igen": 4, "shdr": 46}


def chunks(data, begin, end):
    out = []
    while begin < end:
        cid = data[begin:begin + 4].decode("latin1")
        size = struct.unpack_from("<I", data, begin + 4)[0]
        out.append((cid, data[begin + 8:begin + 8 + size]))
        begin += 8 + size
    return out


def chunk(cid, body):
    return cid.encode("latin1") + struct.pack("<I", len(body)) + body


def records(body, size):
    return [body[i:i + size] for i in range(0, len(body), size)]


def main():
    source, target = sys.argv[1], sys.argv[2]
    keep = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    data = open(source, "rb").read()
    lists = {}
    for cid, body in chunks(data, 12, len(data)):
        lists[body[:4].decode()] = chunks(body, 4, len(body))
    tables = {cid: records(body, RECORD[cid]) for cid, body in lists["pdta"]}
    smpl = dict(lists["sdta"])["smpl"]
    word = lambda rec, at: struct.unpack_from("<H", rec, at)[0]

    def zones(headers, bags, at, index):
        return range(word(headers[index], at), word(headers[index + 1], at))

    phdr, pbag, pgen, pmod = tables["phdr"], tables["pbag"], tables["pgen"], tables["pmod"]
    inst, ibag, igen, imod, shdr = tables["inst"], tables["ibag"], tables["igen"], tables["imod"], tables["shdr"]
    presets = sorted(range(len(phdr) - 1), key=lambda p: (len(zones(phdr, pbag, 24, p)), p))[:keep]

    def target_of(gens, bags, zone, oper):
        for g in range(word(bags[zone], 0), word(bags[zone + 1], 0)):
            if word(gens[g], 0) == oper:
                return word(gens[g], 2)
        return None

    used_inst = sorted({i for p in presets for z in zones(phdr, pbag, 24, p)
                        for i in [target_of(pgen, pbag, z, 41)] if i is not None})
    used_samples = sorted({s for i in used_inst for z in zones(inst, ibag, 20, i)
                           for s in [target_of(igen, ibag, z, 53)] if s is not None})
    inst_map = {old: new for new, old in enumerate(used_inst)}
    sample_map = {old: new for new, old in enumerate(used_samples)}

    def rebuild(headers, at, chosen, bags, gens, mods, oper, remap):
        out_h, out_b, out_g, out_m = [], [], [], []
        for h in chosen:
            out_h.append(headers[h][:at] + struct.pack("<H", len(out_b)) + headers[h][at + 2:])
            for z in zones(headers, bags, at, h):
                out_b.append(struct.pack("<HH", len(out_g), len(out_m)))
                for g in range(word(bags[z], 0), word(bags[z + 1], 0)):
                    rec = gens[g]
                    if word(rec, 0) == oper:
                        rec = rec[:2] + struct.pack("<H", remap[word(rec, 2)])
                    out_g.append(rec)
                for m in range(word(bags[z], 2), word(bags[z + 1], 2)):
                    out_m.append(mods[m])
        out_h.append(headers[-1][:at] + struct.pack("<H", len(out_b)) + headers[-1][at + 2:])
        out_b.append(struct.pack("<HH", len(out_g), len(out_m)))
        out_g.append(b"\0" * 4)
        out_m.append(b"\0" * 10)
        return out_h, out_b, out_g, out_m

    p_h, p_b, p_g, p_m = rebuild(phdr, 24, presets, pbag, pgen, pmod, 41, inst_map)
    i_h, i_b, i_g, i_m = rebuild(inst, 20, used_inst, ibag, igen, imod, 53, sample_map)
    samples, points = [], b""
    for s in used_samples:
        rec = shdr[s]
        start, end, loop_start, loop_end = struct.unpack_from("<4I", rec, 20)
        count = min(POINTS, end - start)
        base = len(points) // 2
        points += smpl[2 * start:2 * (start + count)] + b"\0" * 92  # the 46 zero points after each sample
        clip = lambda v: base + min(max(v - start, 0), count)
        link = sample_map.get(word(rec, 42), 0)
        samples.append(rec[:20] + struct.pack("<4I", base, base + count, clip(loop_start), clip(loop_end)) +
                       rec[36:42] + struct.pack("<H", link) + rec[44:])
    samples.append(shdr[-1])

    info = b"".join(chunk(cid, body) for cid, body in lists["INFO"] if cid in ("ifil", "isng", "INAM"))
    pdta = b"".join(chunk(cid, b"".join(recs)) for cid, recs in
                    (("phdr", p_h), ("pbag", p_b), ("pmod", p_m), ("pgen", p_g), ("inst", i_h),
                     ("ibag", i_b), ("imod", i_m), ("igen", i_g), ("shdr", samples)))
    body = b"sfbk" + chunk("LIST", b"INFO" + info) + chunk("LIST", b"sdta" + chunk("smpl", points)) + \
        chunk("LIST", b"pdta" + pdta)
    open(target, "wb").write(chunk("RIFF", body))


if __name__ == "__main__":
    main()
