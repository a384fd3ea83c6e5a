#!/usr/bin/env python3
"""Writes the small structure fixtures of grovet's tests (run once; the
files are kept in the repository, this script says how they were made).

Chain A carries the reference sequence of structure.fasta with the
numbering that breaks offsets: -2 to 0 (a selenomethionine, MSE, at -2),
1 to 7, 7A and 7B (insertion codes), 8 to 13, then five residues of the
sequence that were not observed (no atoms), then 19 to 39. Residue 3 has two
alternate locations of its CB, the second nearer the ligand. Chain B is an
unrelated protein. LIG is a three-atom ligand; the waters lie nearer the
protein than it does. A second model moves everything by 50 A. dimer.pdb is a
homodimer of chain A with a ligand between its two copies.
"""
import gzip
import math

REFERENCE = "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRVGDGT"
UNOBSERVED = range(18, 23)  # indices into REFERENCE
CHAIN_B = "GSPWGSPWNNGSPWGSPWNNGSPWGSPWNNGSPWG"
THREE = {"A": "ALA", "C": "CYS", "D": "ASP", "E": "GLU", "F": "PHE", "G": "GLY", "H": "HIS", "I": "ILE",
         "K": "LYS", "L": "LEU", "M": "MET", "N": "ASN", "P": "PRO", "Q": "GLN", "R": "ARG", "S": "SER",
         "T": "THR", "V": "VAL", "W": "TRP", "Y": "TYR"}


def chain_a_numbers():
    numbers = [(-2, ""), (-1, ""), (0, "")] + [(n, "") for n in range(1, 8)] + [(7, "A"), (7, "B")]
    numbers += [(n, "") for n in range(8, 14)]
    numbers += [None] * len(UNOBSERVED)
    numbers += [(n, "") for n in range(19, 40)]
    assert len(numbers) == len(REFERENCE)
    return numbers


def helix(i, shift, offset):
    angle = math.radians(100 * i)
    return (offset[0] + 2.3 * math.cos(angle), offset[1] + 2.3 * math.sin(angle), shift + 1.5 * i)


def residue_atoms(i, letter, shift, offset):
    """(atom name, element, altloc, occupancy, x, y, z) of one residue."""
    x, y, z = helix(i, 0, offset)
    z += shift
    atoms = [("N", "N", "", 1.0, x - 0.5, y + 1.2, z - 0.6),
             ("CA", "C", "", 1.0, x, y, z),
             ("C", "C", "", 1.0, x + 1.2, y - 0.4, z + 0.7),
             ("O", "O", "", 1.0, x + 1.4, y - 1.5, z + 1.1)]
    if letter not in "G":
        atoms.append(("CB", "C", "", 1.0, x - 1.1, y - 0.9, z - 0.3))
    return atoms


def chain_a(shift):
    rows = []
    for i, (letter, number) in enumerate(zip(REFERENCE, chain_a_numbers())):
        if number is None:
            continue
        name = "MSE" if number == (-2, "") else THREE[letter]
        atoms = residue_atoms(i, letter, shift, (0.0, 0.0))
        if name == "MSE":
            atoms.append(("SE", "SE", "", 1.0, atoms[-1][4] - 1.5, atoms[-1][5] - 0.8, atoms[-1][6]))
        if number == (3, ""):
            cb = [a for a in atoms if a[0] == "CB"][0]
            atoms = [a for a in atoms if a[0] != "CB"]
            atoms.append(("CB", "C", "A", 0.6, cb[4], cb[5], cb[6]))
            atoms.append(("CB", "C", "B", 0.4, 6.0, 2.0, shift + 7.0))
        hetero = name == "MSE"
        rows.append(("A", number, name, hetero, atoms))
    return rows


def chain_b(shift):
    rows = []
    for i, letter in enumerate(CHAIN_B):
        rows.append(("B", (101 + i, ""), THREE[letter], False, residue_atoms(i, letter, shift, (30.0, 0.0))))
    return rows


def ligand_and_water(shift):
    lig = [("C1", "C", "", 1.0, 8.0, 3.0, shift + 8.0), ("O1", "O", "", 1.0, 9.2, 3.1, shift + 8.5),
           ("N1", "N", "", 1.0, 7.5, 4.1, shift + 9.0)]
    water = [("O", "O", "", 1.0, 3.0, 0.5, shift + 1.0)]
    water2 = [("O", "O", "", 1.0, -2.0, -2.5, shift + 20.0)]
    return [("A", (201, ""), "LIG", True, lig), ("A", (301, ""), "HOH", True, water),
            ("B", (302, ""), "HOH", True, water2)]


def model(shift):
    return chain_a(shift), chain_b(shift), ligand_and_water(shift)


def pdb_text():
    lines = ["HEADER    TEST FIXTURE OF GROVET                  16-DEC-26   XGRV              ",
             "MODRES XGRV MSE A   -2  MET  SELENOMETHIONINE                                   "]
    serial = 0
    for m, shift in ((1, 0.0), (2, 50.0)):
        lines.append("MODEL     %4d" % m)
        a, b, het = model(shift)
        for part in (a, b):
            for chain, (number, icode), name, hetero, atoms in part:
                for atom, element, alt, occ, x, y, z in atoms:
                    serial += 1
                    lines.append("%-6s%5d %-4s%1s%3s %1s%4d%1s   %8.3f%8.3f%8.3f%6.2f%6.2f          %2s" % (
                        "HETATM" if hetero else "ATOM", serial, (" " + atom) if len(atom) < 4 else atom, alt,
                        name, chain, number, icode or " ", x, y, z, occ, 20.0, element))
            serial += 1
            last = part[-1]
            lines.append("TER   %5d      %3s %1s%4d" % (serial, last[2], last[0], last[1][0]))
        for chain, (number, icode), name, hetero, atoms in het:
            for atom, element, alt, occ, x, y, z in atoms:
                serial += 1
                lines.append("HETATM%5d %-4s%1s%3s %1s%4d%1s   %8.3f%8.3f%8.3f%6.2f%6.2f          %2s" % (
                    serial, " " + atom, alt, name, chain, number, icode or " ", x, y, z, occ, 20.0, element))
        lines.append("ENDMDL")
    lines.append("END")
    return "\n".join(lines) + "\n"


def dimer_text():
    """A homodimer: chain A as in structure.pdb, chain B its copy (the same
    residues and numbers) turned half round the axis x = 7, y = 0, and LIG
    between them, off the axis: each column's ligand distance is that of
    its nearer copy, on chain A for some columns, chain B for others."""
    lines = ["HEADER    TEST FIXTURE OF GROVET: A HOMODIMER     16-DEC-26   XGRD              "]
    a = chain_a(0.0)
    b = [("B", number, name, hetero, [(atom, element, alt, occ, 14.0 - x, -y, z)
                                      for atom, element, alt, occ, x, y, z in atoms])
         for _, number, name, hetero, atoms in a]
    lig = [("C1", "C", "", 1.0, 7.0, 2.5, 15.0), ("O1", "O", "", 1.0, 7.5, 3.0, 15.5),
           ("N1", "N", "", 1.0, 6.5, 2.0, 16.0)]
    serial = 0
    for part in (a, b):
        for chain, (number, icode), name, hetero, atoms in part:
            for atom, element, alt, occ, x, y, z in atoms:
                serial += 1
                lines.append("%-6s%5d %-4s%1s%3s %1s%4d%1s   %8.3f%8.3f%8.3f%6.2f%6.2f          %2s" % (
                    "HETATM" if hetero else "ATOM", serial, (" " + atom) if len(atom) < 4 else atom, alt,
                    name, chain, number, icode or " ", x, y, z, occ, 20.0, element))
        serial += 1
        last = part[-1]
        lines.append("TER   %5d      %3s %1s%4d" % (serial, last[2], last[0], last[1][0]))
    for atom, element, alt, occ, x, y, z in lig:
        serial += 1
        lines.append("HETATM%5d %-4s%1s%3s %1s%4d%1s   %8.3f%8.3f%8.3f%6.2f%6.2f          %2s" % (
            serial, " " + atom, alt, "LIG", "A", 201, " ", x, y, z, occ, 20.0, element))
    lines.append("END")
    return "\n".join(lines) + "\n"


def cif_text():
    out = ["data_XGRV", "#", "loop_", "_entity.id", "_entity.type", "1 polymer", "2 polymer",
           "3 non-polymer", "4 water", "#", "loop_"]
    fields = ["group_PDB", "id", "type_symbol", "label_atom_id", "label_alt_id", "label_comp_id", "label_asym_id",
              "label_entity_id", "label_seq_id", "pdbx_PDB_ins_code", "Cartn_x", "Cartn_y", "Cartn_z", "occupancy",
              "B_iso_or_equiv", "auth_seq_id", "auth_asym_id", "pdbx_PDB_model_num"]
    out += ["_atom_site." + f for f in fields]
    serial = 0
    for m, shift in ((1, 0.0), (2, 50.0)):
        a, b, het = model(shift)
        groups = [(a, "A", "1"), (b, "B", "2")]
        for part, asym, entity in groups:
            for seq, (chain, (number, icode), name, hetero, atoms) in enumerate(part, 1):
                for atom, element, alt, occ, x, y, z in atoms:
                    serial += 1
                    out.append("%s %d %s %s %s %s %s %s %d %s %.3f %.3f %.3f %.2f %.2f %d %s %d" % (
                        "HETATM" if hetero else "ATOM", serial, element, atom, alt or ".", name, asym, entity, seq,
                        icode or "?", x, y, z, occ, 20.0, number, chain, m))
        for k, (chain, (number, icode), name, hetero, atoms) in enumerate(het):
            asym, entity = ("C", "3") if name == "LIG" else ("D" if k == 1 else "E", "4")
            for atom, element, alt, occ, x, y, z in atoms:
                serial += 1
                out.append("HETATM %d %s %s . %s %s %s . ? %.3f %.3f %.3f %.2f %.2f %d %s %d" % (
                    serial, element, atom, name, asym, entity, x, y, z, occ, 20.0, number, chain, m))
    out.append("#")
    return "\n".join(out) + "\n"


def family():
    """The reference and nine relatives: two functions told apart at four
    columns (2, 11, 27, 35, 1-based)."""
    kinds = {"kin": {1: "K", 10: "Q", 26: "G", 34: "P"}, "hyd": {1: "E", 10: "W", 26: "K", 34: "Y"}}
    noise = ["", "5V", "14L", "31A", "40E"]
    records = []
    for kind, sites in kinds.items():
        for k, extra in enumerate(noise):
            s = list(REFERENCE)
            for p, letter in sites.items():
                s[p] = letter
            if extra:
                s[int(extra[:-1])] = extra[-1]
            name = "ref" if (kind, k) == ("kin", 0) else "%s%d" % (kind, k + 1)
            records.append((name, kind, "".join(s)))
    return records


if __name__ == "__main__":
    with open("structure.pdb", "w") as f:
        f.write(pdb_text())
    with open("structure.cif", "w") as f:
        f.write(cif_text())
    with open("dimer.pdb", "w") as f:
        f.write(dimer_text())
    # Chain A named ABCDEFG: more than PDB's column holds.
    with open("long_chain.cif", "w") as f:
        f.write("\n".join(line[:-4] + " ABCDEFG " + line[-1:] if line.endswith(" A 1") or line.endswith(" A 2")
                          else line for line in cif_text().split("\n")))
    with gzip.GzipFile("structure.cif.gz", "wb", mtime=0) as f:
        f.write(cif_text().encode())
    records = family()
    with open("structure.fasta", "w") as f:
        for name, _, s in records:
            f.write(">%s\n%s\n" % (name, s))
    with open("structure.tsv", "w") as f:
        f.write("kinase\thydrolase\n")
        for name, kind, _ in records:
            f.write("%s\t%s\n" % (name, "1\t0" if kind == "kin" else "0\t1"))
