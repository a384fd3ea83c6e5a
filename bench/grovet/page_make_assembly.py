#!/usr/bin/env python3
"""Writes a made-up assembly as PDB for the page benchmark: CHAINS chains of
RESIDUES residues each, side by side, every chain carrying the first
sequence of FAMILY (its residues, repeated or cut to length) as a helix of
eight heavy atoms per residue, and a 20-atom ligand beside chain A.

    page_make_assembly.py FAMILY CHAINS RESIDUES > assembly.pdb
"""
import math
import sys

THREE = {"A": "ALA", "C": "CYS", "D": "ASP", "E": "GLU", "F": "PHE", "G": "GLY", "H": "HIS", "I": "ILE",
         "K": "LYS", "L": "LEU", "M": "MET", "N": "ASN", "P": "PRO", "Q": "GLN", "R": "ARG", "S": "SER",
         "T": "THR", "V": "VAL", "W": "TRP", "Y": "TYR"}
CHAIN_NAMES = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"


def first_sequence(path):
    letters = []
    with open(path) as f:
        seen = False
        for line in f:
            if line.startswith(">"):
                if seen:
                    break
                seen = True
                continue
            letters.append(line.strip())
    return "".join(c for c in "".join(letters).upper() if c in THREE)


def atom_line(serial, name, residue, chain, number, x, y, z, element, hetero=False):
    return "%-6s%5d %-4s %3s %1s%4d    %8.3f%8.3f%8.3f  1.00 20.00          %2s" % (
        "HETATM" if hetero else "ATOM", serial % 100000, (" " + name) if len(name) < 4 else name, residue, chain,
        number % 10000, x, y, z, element)


def main():
    family, chains, residues = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    sequence = first_sequence(family)
    sequence = (sequence * (residues // len(sequence) + 1))[:residues]
    out = ["HEADER    MADE-UP ASSEMBLY FOR THE PAGE BENCHMARK"]
    serial = 0
    per_row = 5
    for c in range(chains):
        ox, oy = 30.0 * (c % per_row), 30.0 * (c // per_row)
        # A chain folds into helices of 20 residues stacked side by side.
        for i, letter in enumerate(sequence):
            turn, k = divmod(i, 20)
            a = math.radians(100 * k)
            x = ox + 2.3 * math.cos(a) + 10.0 * (turn % 2)
            y = oy + 2.3 * math.sin(a) + 10.0 * (turn // 2 % 2)
            z = 1.5 * k + 40.0 * (turn // 4)
            name = THREE[letter]
            for atom, dx, dy, dz, element in (("N", -0.5, 1.2, -0.6, "N"), ("CA", 0, 0, 0, "C"),
                                               ("C", 1.2, -0.4, 0.7, "C"), ("O", 1.4, -1.5, 1.1, "O"),
                                               ("CB", -1.1, -0.9, -0.3, "C"), ("CG", -2.2, -1.5, -0.2, "C"),
                                               ("CD", -3.3, -2.0, 0.1, "C"), ("CE", -4.4, -2.6, 0.3, "C")):
                serial += 1
                out.append(atom_line(serial, atom, name, CHAIN_NAMES[c], i + 1, x + dx, y + dy, z + dz, element))
        serial += 1
        out.append("TER")
    for k in range(20):
        serial += 1
        out.append(atom_line(serial, "C%d" % (k + 1), "LIG", "A", 9000, 6.0 + 0.9 * math.cos(k), 6.0 + 0.9 * math.sin(k),
                             1.2 * k, "C", hetero=True))
    out.append("END")
    print("\n".join(out))


if __name__ == "__main__":
    main()
